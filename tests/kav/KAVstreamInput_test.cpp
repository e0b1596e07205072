// Tests - the framework's byte input on pipes and compressed files: read whole, rewound from memory, damage
// kept apart.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "KAVbinBufferedInput.h"
#include "support/Compress.h"

namespace {

// Bytes that differ from their neighbours and repeat only after a long
// stretch, and compress a little.
std::string Pattern(std::size_t n) {
  std::string bytes(n, '\0');
  for (std::size_t i = 0; i < n; ++i) bytes[i] = char(((i * 7) ^ (i >> 9)) & 0x3f);
  return bytes;
}

// Everything the input holds from where it stands, read in odd pieces.
std::string ReadRest(KAVbinBufferedInput& in) {
  std::string all;
  char piece[7777];
  for (;;) {
    const std::size_t got = in.ReadBytes(piece, sizeof piece);
    all.append(piece, got);
    if (got < sizeof piece) return all;
  }
}

class KAVstreamInput : public ::testing::Test {
protected:
  void SetUp() override {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/kavstream.XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
    dir = pattern;
  }
  void TearDown() override {
    if (writer.joinable()) writer.join();
    for (const std::string& path : made) ::unlink(path.c_str());
    if (!dir.empty()) ::rmdir(dir.c_str());
  }

  std::string WriteFile(const std::string& leaf, const std::string& bytes) {
    const std::string path = dir + "/" + leaf;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    EXPECT_NE(file, nullptr);
    if (!file) return path;
    made.push_back(path);
    EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    std::fclose(file);
    return path;
  }

  // A FIFO that a thread of the test writes `bytes` into, in pieces, once a
  // reader has opened it, and then closes.
  std::string Fifo(const std::string& leaf, std::string bytes) {
    const std::string path = dir + "/" + leaf;
    EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0) << std::strerror(errno);
    made.push_back(path);
    writer = std::thread([path, bytes = std::move(bytes)] {
      const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
      if (fd < 0) return;
      for (std::size_t at = 0; at < bytes.size();) {
        const ssize_t put = ::write(fd, bytes.data() + at, std::min<std::size_t>(bytes.size() - at, 50000));
        if (put <= 0) break;
        at += std::size_t(put);
      }
      ::close(fd);
    });
    return path;
  }

  std::string dir;
  std::vector<std::string> made;
  std::thread writer;
};

TEST_F(KAVstreamInput, APipeIsReadWholeRewoundAndReadAheadFromMemory) {
  const std::string bytes = Pattern(3'000'001);
  KAVbinBufferedInput in;
  // Opened before any writer comes: the input waits for its bytes, not the open.
  ASSERT_EQ(in.Open(Fifo("pipe", bytes).c_str()), 0) << in.Error();
  EXPECT_TRUE(in.IsStreamed());
  char first[5] = {};
  EXPECT_EQ(in.ReadBytes(first, 4), 4u);
  EXPECT_EQ(std::string(first, 4), bytes.substr(0, 4));
  EXPECT_EQ(in.Size(), bytes.size());
  EXPECT_EQ(in.BytesLeft(), bytes.size() - 4);

  // Threads read parts ahead of the position, in place or copied.
  const std::uint64_t ahead = 2'500'000;
  const char* window = in.WindowAt(ahead, 1000);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(std::string(window, 1000), bytes.substr(ahead, 1000));
  std::string copied(2000, '\0');
  EXPECT_EQ(in.ReadAt(bytes.size() - 1000, copied.data(), copied.size()), 1000u);
  EXPECT_EQ(copied.substr(0, 1000), bytes.substr(bytes.size() - 1000));
  EXPECT_EQ(in.WindowAt(bytes.size() - 10, 11), nullptr);
  EXPECT_EQ(in.Position(), 4u);

  EXPECT_TRUE(ReadRest(in) == bytes.substr(4));
  EXPECT_TRUE(in.Eof());
  ASSERT_TRUE(in.Rewind());
  EXPECT_TRUE(in.Want(100000));
  EXPECT_TRUE(ReadRest(in) == bytes);
  EXPECT_EQ(in.IoError(), 0);
  EXPECT_EQ(in.Damage(), "");
}

TEST_F(KAVstreamInput, StandardInputThatIsAFileIsReadFromItsFirstByte) {
  const std::string bytes = Pattern(10000);
  const int saved = ::dup(STDIN_FILENO);
  const int file = ::open(WriteFile("in.ply", bytes).c_str(), O_RDONLY);
  ASSERT_GE(file, 0);
  ::lseek(file, 100, SEEK_SET);
  ::dup2(file, STDIN_FILENO);
  KAVbinBufferedInput in;
  const int status = in.OpenStandardInput();
  ::dup2(saved, STDIN_FILENO);
  ::close(saved);
  ::close(file);
  ASSERT_EQ(status, 0) << in.Error();
  EXPECT_FALSE(in.IsStreamed());
  EXPECT_TRUE(ReadRest(in) == bytes);
}

// A compressed input, as a file and through a pipe, reads as the bytes it
// holds: several members or frames read one after the other.
struct CompressedCase {
  const char* name;
  std::string (*make)(const std::string& a, const std::string& b);
};

const CompressedCase kCompressed[] = {
    {"gzip", [](const std::string& a, const std::string& b) { return Gzip(a + b); }},
    {"gzip, two members", [](const std::string& a, const std::string& b) { return Gzip(a) + Gzip(b, 1); }},
    {"gzip, empty member first",
     [](const std::string& a, const std::string& b) { return Gzip("") + Gzip(a + b); }},
    {"zstd, size declared", [](const std::string& a, const std::string& b) { return Zstd(a + b); }},
    {"zstd, size not declared",
     [](const std::string& a, const std::string& b) { return Zstd(a + b, false); }},
    {"zstd, two frames", [](const std::string& a, const std::string& b) { return Zstd(a) + Zstd(b, false); }},
    {"zstd, two declared frames",
     [](const std::string& a, const std::string& b) { return Zstd(a) + Zstd(b); }},
};

TEST_F(KAVstreamInput, CompressedFilesAndPipesReadAsWhatTheyHold) {
  const std::string a = Pattern(1'500'000), b = "ply\nformat ascii 1.0\n" + Pattern(700'000);
  int n = 0;
  for (const CompressedCase& c : kCompressed) {
    SCOPED_TRACE(c.name);
    const std::string compressed = c.make(a, b);
    ASSERT_FALSE(compressed.empty());
    for (bool pipe : {false, true}) {
      SCOPED_TRACE(pipe ? "pipe" : "file");
      const std::string leaf = "in" + std::to_string(n++);
      if (writer.joinable()) writer.join();
      KAVbinBufferedInput in;
      ASSERT_EQ(in.Open((pipe ? Fifo(leaf, compressed) : WriteFile(leaf, compressed)).c_str()), 0)
          << in.Error();
      EXPECT_TRUE(in.IsStreamed());
      EXPECT_EQ(in.Size(), a.size() + b.size());
      EXPECT_TRUE(ReadRest(in) == a + b);
      ASSERT_TRUE(in.Rewind());
      char c0 = 0;
      EXPECT_TRUE(in.ReadByte(c0));
      EXPECT_EQ(c0, a[0]);
      EXPECT_EQ(in.Damage(), "");
      EXPECT_EQ(in.IoError(), 0);
    }
  }
}

// A damaged stream reads as what was decoded before the damage, and says
// how it is damaged; it does not fail the input.
struct DamageCase {
  const char* name;
  std::string (*damage)(std::string compressed);
  const char* says;  // the start of Damage()
  // Whether bytes are decoded before the damage is found. Corrupt deflate
  // data can decode into wrong bytes before its damage shows: only the
  // first quarter, all before it, is then the original.
  enum Kept { NOTHING, A_PREFIX, A_QUARTER } kept;
};

const DamageCase kDamage[] = {
    {"gzip, header corrupt", [](std::string z) { return z.replace(2, 1, "\x09"); },
     "gzip data damaged: ", DamageCase::NOTHING},
    {"gzip, cut in the middle", [](std::string z) { return z.substr(0, z.size() / 2); },
     "gzip data cut short", DamageCase::A_PREFIX},
    {"gzip, cut in its trailer", [](std::string z) { return z.substr(0, z.size() - 3); },
     "gzip data cut short", DamageCase::A_PREFIX},
    {"gzip, corrupt after some data",
     [](std::string z) {
       for (std::size_t i = z.size() / 2; i < z.size() / 2 + 64; ++i) z[i] = char(~z[i]);
       return z;
     },
     "gzip data damaged: ", DamageCase::A_QUARTER},
    {"gzip, its check wrong",
     [](std::string z) { return z.replace(z.size() - 8, 1, 1, char(~z[z.size() - 8])); },
     "gzip data damaged: incorrect data check", DamageCase::A_PREFIX},
    {"gzip, bytes after it", [](std::string z) { return z + "trailing"; }, "gzip data damaged: bytes after",
     DamageCase::A_PREFIX},
};

TEST_F(KAVstreamInput, DamagedStreamsKeepWhatWasDecodedBeforeTheDamage) {
  std::string bytes = Pattern(2'000'000);
  int n = 0;
  auto check = [&](const std::string& compressed, const std::string& says, DamageCase::Kept kept) {
    KAVbinBufferedInput in;
    ASSERT_EQ(in.Open(WriteFile("damaged" + std::to_string(n++), compressed).c_str()), 0) << in.Error();
    const std::string read = ReadRest(in);
    switch (kept) {
      case DamageCase::NOTHING:
        EXPECT_EQ(read.size(), 0u);
        break;
      case DamageCase::A_PREFIX:
        EXPECT_GT(read.size(), 0u);
        EXPECT_TRUE(read == bytes.substr(0, read.size())) << "not a prefix of the original";
        break;
      case DamageCase::A_QUARTER:
        ASSERT_GE(read.size(), bytes.size() / 4);
        EXPECT_TRUE(read.compare(0, bytes.size() / 4, bytes, 0, bytes.size() / 4) == 0);
        break;
    }
    EXPECT_EQ(in.Damage().substr(0, says.size()), says) << in.Damage();
    EXPECT_EQ(in.IoError(), 0) << "damage is an early end, not a failed read";
  };
  for (const DamageCase& c : kDamage) {
    SCOPED_TRACE(c.name);
    check(c.damage(Gzip(bytes)), c.says, c.kept);
  }
  const std::string zstd = Zstd(bytes);
  SCOPED_TRACE("zstd");
  check(zstd.substr(0, zstd.size() / 2), "zstd data cut short", DamageCase::A_PREFIX);
  check(zstd + "trailing", "zstd data damaged: ", DamageCase::A_PREFIX);
  check(Zstd(bytes, false).substr(0, 100), "zstd data cut short", DamageCase::NOTHING);
  // Inside a frame whose size is declared, which is decoded in place, of
  // bytes that hardly compress, so that the damage lies blocks behind the
  // start; the frame still declares its size.
  std::string noisy(bytes.size(), '\0');
  std::uint32_t x = 1;
  for (char& c : noisy) c = char((x = x * 1664525u + 1013904223u) >> 25);
  bytes = noisy;
  std::string inside = Zstd(noisy);
  for (std::size_t i = inside.size() / 2; i < inside.size() / 2 + 16; ++i) inside[i] = char(~inside[i]);
  check(inside, "zstd data damaged: ", DamageCase::A_QUARTER);
  std::string corrupt = Zstd(bytes, false);
  corrupt.replace(4, 1, 1, char(0xff));
  check(corrupt, "zstd data damaged: ", DamageCase::NOTHING);
}

}  // namespace
