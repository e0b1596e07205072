// Tests - the framework's byte input: typed reads in both byte orders, the end of input, files and their windows.
#include "KAVbinBufferedInput.h"

#include <gtest/gtest.h>

#include "support/FaultyFileAccess.h"
#include "support/ProgressRecorder.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// The input takes a copy, as MemoryInputIsACopy checks, so the bytes may change or go once this
// returns.
void OpenBytes(KAVbinBufferedInput& in, const Bytes& bytes) { in.OpenMemory(bytes.data(), bytes.size()); }

// ---- typed reads -------------------------------------------------------------

enum class Kind { Int8, Int16, Int32, Float, Double };

// One row of the typed-read table: the bytes as they lie in the input, the order to read them in,
// and the value they must give.
struct TypedCase {
  const char* name;
  Kind kind;
  KAVendianness order;
  Bytes bytes;
  double expected;  // every expected value is exact in a double
};

// Gives the width in the input, by which the tests below reckon positions and how many bytes to
// hold back.
std::size_t SizeOf(Kind kind) {
  switch (kind) {
    case Kind::Int8: return 1;
    case Kind::Int16: return 2;
    case Kind::Int32:
    case Kind::Float: return 4;
    case Kind::Double: return 8;
  }
  return 0;
}

// Reads one value of the kind, returning the read's result and the value.
bool ReadOne(KAVbinBufferedInput& in, Kind kind, double& value) {
  bool ok = false;
  switch (kind) {
    case Kind::Int8: {
      // Each output starts at 99, so a failed read that leaves it untouched cannot pass for one
      // that delivers zero. The explicitly signed type makes 0x80 come out as -128 even where
      // plain char is unsigned.
      signed char v = 99;
      ok = in.ReadInt8(v);
      value = v;
      break;
    }
    case Kind::Int16: {
      std::int16_t v = 99;
      ok = in.ReadInt16(v);
      value = v;
      break;
    }
    case Kind::Int32: {
      std::int32_t v = 99;
      ok = in.ReadInt32(v);
      value = v;
      break;
    }
    case Kind::Float: {
      float v = 99;
      ok = in.ReadFloat(v);
      value = v;
      break;
    }
    case Kind::Double: {
      double v = 99;
      ok = in.ReadDouble(v);
      value = v;
      break;
    }
  }
  return ok;
}

constexpr KAVendianness LE = KAV_LITTLE_ENDIAN;
constexpr KAVendianness BE = KAV_BIG_ENDIAN;

// Most values come once in each order with their bytes reversed, so a swap that is missing or done
// twice shows. The negative integers test the sign: FE FF little-endian is 0xFFFE, which must
// widen to -2 and not to 65534.
const TypedCase kTypedCases[] = {
    {"Int8Negative", Kind::Int8, LE, {0x80}, -128},
    {"Int8NegativeBig", Kind::Int8, BE, {0xFF}, -1},
    {"Int8Positive", Kind::Int8, BE, {0x7F}, 127},
    {"Int16Little", Kind::Int16, LE, {0x34, 0x12}, 0x1234},
    {"Int16Big", Kind::Int16, BE, {0x12, 0x34}, 0x1234},
    {"Int16NegativeLittle", Kind::Int16, LE, {0xFE, 0xFF}, -2},
    {"Int16NegativeBig", Kind::Int16, BE, {0xFF, 0xFE}, -2},
    {"Int16MinimumBig", Kind::Int16, BE, {0x80, 0x00}, -32768},
    {"Int32Little", Kind::Int32, LE, {0x78, 0x56, 0x34, 0x12}, 0x12345678},
    {"Int32Big", Kind::Int32, BE, {0x12, 0x34, 0x56, 0x78}, 0x12345678},
    {"Int32MinimumLittle", Kind::Int32, LE, {0x00, 0x00, 0x00, 0x80}, -2147483648.0},
    {"Int32MinimumBig", Kind::Int32, BE, {0x80, 0x00, 0x00, 0x00}, -2147483648.0},
    {"Int32MinusOneBig", Kind::Int32, BE, {0xFF, 0xFF, 0xFF, 0xFF}, -1},
    {"FloatLittle", Kind::Float, LE, {0x00, 0x00, 0xC0, 0x3F}, 1.5},
    {"FloatBig", Kind::Float, BE, {0x3F, 0xC0, 0x00, 0x00}, 1.5},
    {"FloatNegativeLittle", Kind::Float, LE, {0x00, 0x00, 0x10, 0xC0}, -2.25},
    {"FloatNegativeBig", Kind::Float, BE, {0xC0, 0x10, 0x00, 0x00}, -2.25},
    {"DoubleLittle", Kind::Double, LE, {0x9A, 0x99, 0x99, 0x99, 0x99, 0x99, 0xB9, 0x3F}, 0.1},
    {"DoubleBig", Kind::Double, BE, {0x3F, 0xB9, 0x99, 0x99, 0x99, 0x99, 0x99, 0x9A}, 0.1},
    {"DoubleNegativeLittle", Kind::Double, LE, {0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x90, 0xC0}, -1024.5},
    {"DoubleNegativeBig", Kind::Double, BE, {0xC0, 0x90, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00}, -1024.5},
};

class TypedRead : public ::testing::TestWithParam<TypedCase> {};

TEST_P(TypedRead, DecodesTheValueInTheInputsByteOrder) {
  const TypedCase& c = GetParam();
  // Guards the table itself: a row with too few or too many bytes would otherwise look like a
  // fault in the reader.
  ASSERT_EQ(c.bytes.size(), SizeOf(c.kind));
  KAVbinBufferedInput in;
  OpenBytes(in, c.bytes);
  in.SetInputEndianness(c.order);
  EXPECT_EQ(in.GetInputEndianness(), c.order);
  double value = 0;
  EXPECT_TRUE(ReadOne(in, c.kind, value));
  // Compared as floats, so that a row whose expected value is not exact in a float could still
  // match.
  if (c.kind == Kind::Float) {
    EXPECT_EQ(float(value), float(c.expected));
  } else {
    EXPECT_EQ(value, c.expected);
  }
  EXPECT_EQ(in.Position(), c.bytes.size());
  EXPECT_FALSE(in.Eof()) << "a read that ends exactly at the end is not past it";
}

// The row's name becomes part of the test's name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(KAVbinBufferedInput, TypedRead, ::testing::ValuesIn(kTypedCases),
                         [](const ::testing::TestParamInfo<TypedCase>& info) { return info.param.name; });

TEST(KAVbinBufferedInput, ByteOrderChangeAppliesToLaterReadsOnly) {
  // 0x0102 twice, then 1.5f little-endian.
  const Bytes bytes = {0x01, 0x02, 0x01, 0x02, 0x00, 0x00, 0xC0, 0x3F};
  KAVbinBufferedInput in;
  OpenBytes(in, bytes);
  EXPECT_EQ(in.GetInputEndianness(), KAV_LITTLE_ENDIAN) << "a new input reads little-endian";
  // The same two bytes are read in each order: 01 02 gives 0x0102 big-endian and 0x0201
  // little-endian. The float after them shows that the second change still holds for a read of
  // another width.
  std::int16_t a = 0, b = 0;
  in.SetInputEndianness(KAV_BIG_ENDIAN);
  in.ReadInt16(a);
  in.SetInputEndianness(KAV_LITTLE_ENDIAN);
  in.ReadInt16(b);
  float f = 0;
  in.ReadFloat(f);
  EXPECT_EQ(a, 0x0102);
  EXPECT_EQ(b, 0x0201);
  EXPECT_EQ(f, 1.5f);
}

TEST(KAVbinBufferedInput, MixedReadsAdvanceByTheirSizes) {
  // The five reads take 1 + 2 + 4 + 4 + 8 = 19 bytes. The one byte more keeps the last read away
  // from the end.
  Bytes bytes(19 + 1, 0);
  KAVbinBufferedInput in;
  OpenBytes(in, bytes);
  const Kind order[] = {Kind::Int8, Kind::Int16, Kind::Int32, Kind::Float, Kind::Double};
  std::uint64_t at = 0;
  for (Kind kind : order) {
    double value;
    ASSERT_TRUE(ReadOne(in, kind, value));
    at += SizeOf(kind);
    EXPECT_EQ(in.Position(), at);
    EXPECT_EQ(in.BytesLeft(), bytes.size() - at);
  }
  EXPECT_EQ(in.Size(), bytes.size());
}

// ---- the end of the input ------------------------------------------------------

TEST(KAVbinBufferedInput, TypedReadPastTheEndDeliversZeroAndSetsEof) {
  const Kind kinds[] = {Kind::Int8, Kind::Int16, Kind::Int32, Kind::Float, Kind::Double};
  for (Kind kind : kinds) {
    // Tries each shortage from no byte at all to one byte too few, in both orders: for an Int32
    // that is 0, 1, 2 and 3 bytes left.
    for (std::size_t left = 0; left < SizeOf(kind); ++left) {
      for (KAVendianness order : {LE, BE}) {
        SCOPED_TRACE("size " + std::to_string(SizeOf(kind)) + ", bytes left " + std::to_string(left) +
                     (order == BE ? ", big" : ", little"));
        // The bytes are not zero, so a value pieced together from a partial read would differ from
        // the zero expected.
        Bytes bytes(left, 0xAB);
        KAVbinBufferedInput in;
        OpenBytes(in, bytes);
        in.SetInputEndianness(order);
        double value = 99;
        EXPECT_FALSE(ReadOne(in, kind, value));
        EXPECT_EQ(value, 0) << "the bytes that were there do not make a value";
        EXPECT_TRUE(in.Eof());
        EXPECT_EQ(in.Position(), left) << "what remained is consumed";
        EXPECT_EQ(in.BytesLeft(), 0u);
      }
    }
  }
}

TEST(KAVbinBufferedInput, ByteReadsStopAtTheEnd) {
  const Bytes bytes = {'a', 'b'};
  KAVbinBufferedInput in;
  OpenBytes(in, bytes);
  char c = 0;
  EXPECT_TRUE(in.ReadByte(c));
  EXPECT_EQ(c, 'a');
  EXPECT_TRUE(in.ReadByte(c));
  EXPECT_EQ(c, 'b');
  // Taking the last byte does not set the end. It takes a read that finds nothing, such as the
  // next one.
  EXPECT_FALSE(in.Eof());
  EXPECT_FALSE(in.ReadByte(c));
  EXPECT_EQ(c, 0);
  EXPECT_TRUE(in.Eof());
  EXPECT_FALSE(in.ReadByte(c)) << "the state stays";
  EXPECT_EQ(in.Position(), 2u);
}

TEST(KAVbinBufferedInput, BlockReadPastTheEndCopiesWhatIsLeftThenZeros) {
  const Bytes bytes = {1, 2, 3};
  KAVbinBufferedInput in;
  OpenBytes(in, bytes);
  unsigned char buffer[6];
  std::memset(buffer, 0xEE, sizeof buffer);
  EXPECT_EQ(in.ReadBytes(buffer, 5), 3u);
  // Three bytes are copied, two are zeroed, and the sixth keeps its 0xEE because it lies beyond
  // the five asked for.
  const unsigned char expected[6] = {1, 2, 3, 0, 0, 0xEE};
  EXPECT_EQ(0, std::memcmp(buffer, expected, sizeof buffer));
  EXPECT_TRUE(in.Eof());
}

TEST(KAVbinBufferedInput, SkipsStopAtTheEnd) {
  const Bytes bytes = {1, 2, 3, 4, 5, 6};
  KAVbinBufferedInput in;
  OpenBytes(in, bytes);
  EXPECT_EQ(in.SkipBytes(2), 2u);
  EXPECT_EQ(in.Position(), 2u);
  EXPECT_EQ(in.SkipBytes(0), 0u);
  char c = 0;
  in.ReadByte(c);
  EXPECT_EQ(c, 3);
  // Two bytes skipped, one read and three skipped make six, exactly the input. The next skip finds
  // nothing to pass and is the one that sets the end.
  EXPECT_EQ(in.SkipBytes(3), 3u);
  EXPECT_FALSE(in.Eof()) << "skipping to the end is not past it";
  EXPECT_EQ(in.BytesLeft(), 0u);
  EXPECT_EQ(in.SkipBytes(10), 0u);
  EXPECT_TRUE(in.Eof());
  EXPECT_EQ(in.Position(), 6u);

  // Begins again with the whole input ahead, to cover a single skip that passes some bytes and
  // runs out on the way.
  in.Rewind();
  EXPECT_EQ(in.SkipBytes(100), 6u) << "a skip past the end passes what is left";
  EXPECT_TRUE(in.Eof());
  EXPECT_EQ(in.Position(), 6u);
}

TEST(KAVbinBufferedInput, RewindReturnsToTheFirstByteAndClearsEof) {
  const Bytes bytes = {7, 8};
  KAVbinBufferedInput in;
  OpenBytes(in, bytes);
  // Four bytes are wanted and two are there, so this read consumes both and sets the end that
  // Rewind has to clear.
  std::int32_t v;
  in.ReadInt32(v);
  ASSERT_TRUE(in.Eof());
  EXPECT_TRUE(in.Rewind());
  EXPECT_FALSE(in.Eof());
  EXPECT_EQ(in.Position(), 0u);
  EXPECT_EQ(in.BytesLeft(), 2u);
  char c = 0;
  EXPECT_TRUE(in.ReadByte(c));
  EXPECT_EQ(c, 7);
}

TEST(KAVbinBufferedInput, EmptyInputEndsAtTheFirstRead) {
  KAVbinBufferedInput in;
  // A null pointer with length zero is a valid, open input. It differs from a closed one in
  // IsOpen, though reads fail on both.
  in.OpenMemory(nullptr, 0);
  EXPECT_TRUE(in.IsOpen());
  EXPECT_EQ(in.Size(), 0u);
  EXPECT_EQ(in.BytesLeft(), 0u);
  EXPECT_FALSE(in.Eof());
  char c = 'x';
  EXPECT_FALSE(in.ReadByte(c));
  EXPECT_EQ(c, 0);
  EXPECT_TRUE(in.Eof());
}

TEST(KAVbinBufferedInput, MemoryInputIsACopy) {
  Bytes bytes = {'p', 'l', 'y'};
  KAVbinBufferedInput in;
  OpenBytes(in, bytes);
  // Overwrites the caller's bytes after the input was opened; an input that kept a pointer to them
  // would now read 0 and not 'p'.
  bytes.assign(3, 0);
  char c = 0;
  in.ReadByte(c);
  EXPECT_EQ(c, 'p');
}

TEST(KAVbinBufferedInput, ClosedInputReadsNothing) {
  KAVbinBufferedInput in;
  EXPECT_FALSE(in.IsOpen());
  char c = 'x';
  // An input that was not opened acts as one that has ended, so a reader's loop stops without a
  // check of its own.
  EXPECT_FALSE(in.ReadByte(c));
  EXPECT_TRUE(in.Eof());

  const Bytes bytes = {1, 2, 3};
  OpenBytes(in, bytes);
  in.Close();
  EXPECT_FALSE(in.IsOpen());
  EXPECT_EQ(in.Size(), 0u);
  EXPECT_FALSE(in.ReadByte(c));
  EXPECT_TRUE(in.Eof());
}

// ---- files -----------------------------------------------------------------------

// A fresh directory for the test's files, removed with everything in it.
class KAVbinBufferedInputFile : public ::testing::Test {
protected:
  void SetUp() override {
    const char* base = std::getenv("TMPDIR");
    // A TMPDIR that is set but empty counts as unset; otherwise the directory would be made at the
    // root of the file system.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/kavinput.XXXXXX";
    // mkdtemp writes the name it chose over the X's, so it needs a writable buffer that ends in a
    // null character.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    ASSERT_NE(::mkdtemp(name.data()), nullptr) << std::strerror(errno);
    dir = name.data();
  }
  // The files go first because rmdir removes only an empty directory. A test that makes a file by
  // other means than WriteFile must add it to made. An empty dir means that SetUp failed and there
  // is nothing to remove.
  void TearDown() override {
    for (const std::string& path : made) ::unlink(path.c_str());
    if (!dir.empty()) ::rmdir(dir.c_str());
  }

  std::string Path(const char* leaf) { return dir + "/" + leaf; }

  // Returns the path even on failure, since a function with a result can use EXPECT but not
  // ASSERT; the Open that follows then fails in the test itself.
  std::string WriteFile(const char* leaf, const Bytes& bytes) {
    std::string path = Path(leaf);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    EXPECT_NE(file, nullptr);
    if (!file) return path;
    // Noted as soon as the file exists, so that TearDown also removes one that was only partly
    // written.
    made.push_back(path);
    if (!bytes.empty()) {
      EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    }
    std::fclose(file);
    return path;
  }

  // Bytes that differ from their neighbours and repeat only after a long stretch.
  static Bytes Pattern(std::size_t n) {
    Bytes bytes(n);
    // The product alone would repeat every 256 bytes. The shifted index changes the pattern every
    // 512, so a block read from a nearby wrong offset does not match. The whole recurs after
    // 131072 bytes.
    for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<unsigned char>((i * 7) ^ (i >> 9));
    return bytes;
  }

  std::string dir;
  std::vector<std::string> made;
};

TEST_F(KAVbinBufferedInputFile, SmallFileReadsLikeMemory) {
  const Bytes bytes = {0x12, 0x34, 0x56, 0x78, 'z'};
  KAVbinBufferedInput in;
  ASSERT_EQ(in.Open(WriteFile("small.bin", bytes).c_str()), 0);
  EXPECT_TRUE(in.IsOpen());
  EXPECT_STREQ(in.Error(), "");
  EXPECT_EQ(in.Size(), 5u);
  in.SetInputEndianness(KAV_BIG_ENDIAN);
  std::int32_t v = 0;
  EXPECT_TRUE(in.ReadInt32(v));
  EXPECT_EQ(v, 0x12345678);
  EXPECT_EQ(in.BytesLeft(), 1u);
  // One byte is left of the four wanted, so the value is zeroed and the end is set, just as for a
  // memory input.
  EXPECT_FALSE(in.ReadInt32(v));
  EXPECT_EQ(v, 0);
  EXPECT_TRUE(in.Eof());
  EXPECT_TRUE(in.Rewind());
  EXPECT_FALSE(in.Eof());
  char c = 0;
  in.ReadByte(c);
  EXPECT_EQ(c, 0x12);
}

TEST_F(KAVbinBufferedInputFile, EmptyFileEndsAtTheFirstRead) {
  KAVbinBufferedInput in;
  ASSERT_EQ(in.Open(WriteFile("empty.bin", {}).c_str()), 0);
  EXPECT_EQ(in.Size(), 0u);
  char c = 'x';
  EXPECT_FALSE(in.ReadByte(c));
  EXPECT_TRUE(in.Eof());
  // Rewinding works on an empty file too, and takes back the end that the failed read set.
  EXPECT_TRUE(in.Rewind());
  EXPECT_FALSE(in.Eof());
}

// A window set small holds no more than its size, and the file reads back
// whole through it; the next input opened with the default gets the default.
TEST_F(KAVbinBufferedInputFile, ASmallWindowHoldsItsSizeAndReadsTheFileWhole) {
  const Bytes bytes = Pattern(1000);
  const std::string path = WriteFile("windowed.bin", bytes);
  KAVbinBufferedInput in;
  // The size has to be set before Open. A window of 7 makes the 1000 bytes take many refills.
  in.SetWindowSize(7);
  ASSERT_EQ(in.Open(path.c_str()), 0) << in.Error();
  Bytes back;
  char c;
  while (in.ReadByte(c)) {
    // The byte just read came out of the window, so at most 7 - 1 = 6 can be left in it.
    EXPECT_LE(in.Available(), 6u);
    back.push_back(static_cast<unsigned char>(c));
  }
  EXPECT_TRUE(back == bytes);
  EXPECT_TRUE(in.Rewind());
  EXPECT_TRUE(in.Want(7));
  EXPECT_FALSE(in.Want(8)) << "more than the window";

  // Zero asks for the default again. That window is large enough for the whole file, where the
  // small one refused 8 bytes.
  in.SetWindowSize(0);
  ASSERT_EQ(in.Open(path.c_str()), 0) << in.Error();
  EXPECT_TRUE(in.Want(bytes.size()));
}

// A file of two and a bit windows, so reads and skips cross window boundaries.
class KAVbinBufferedInputLargeFile : public KAVbinBufferedInputFile {
protected:
  static constexpr std::size_t kWindow = KAVbinBufferedInput::kBufferSize;

  void SetUp() override {
    // Comes first, because it makes the directory WriteFile writes into.
    KAVbinBufferedInputFile::SetUp();
    bytes = Pattern(2 * kWindow + 1000);
    path = WriteFile("large.bin", bytes);
    ASSERT_EQ(in.Open(path.c_str()), 0) << in.Error();
  }

  // The value of the 4 bytes at `at`, big-endian.
  std::int32_t BigEndianAt(std::size_t at) const {
    std::uint32_t v = 0;
    // Built in an unsigned value so that the top byte can be shifted into the sign bit. All four
    // bytes from the offset on must lie within the file.
    for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | bytes[at + i];
    return std::int32_t(v);
  }

  Bytes bytes;
  std::string path;
  // Open on the large file, at its start, when each test begins.
  KAVbinBufferedInput in;
};

TEST_F(KAVbinBufferedInputLargeFile, WholeFileReadsBackInOddChunks) {
  EXPECT_EQ(in.Size(), bytes.size());
  Bytes back(bytes.size());
  std::size_t at = 0;
  while (at < back.size()) {
    // The last chunk is cut to what remains, so the loop itself does not ask for anything past the
    // end. That is why Eof is still false after it.
    std::size_t n = std::min<std::size_t>(4093, back.size() - at);
    ASSERT_EQ(in.ReadBytes(back.data() + at, n), n) << "at " << at;
    at += n;
    ASSERT_EQ(in.Position(), at);
  }
  EXPECT_TRUE(back == bytes);
  EXPECT_FALSE(in.Eof());
  char c;
  EXPECT_FALSE(in.ReadByte(c));
  EXPECT_TRUE(in.Eof());
}

TEST_F(KAVbinBufferedInputLargeFile, TypedReadStraddlesTheWindowBoundary) {
  in.SetInputEndianness(KAV_BIG_ENDIAN);
  // The value is split 1 + 3, 2 + 2 and 3 + 1 around offset kWindow, so each way to join a
  // four-byte value is covered.
  for (std::size_t before : {1, 2, 3}) {
    SCOPED_TRACE("bytes of the value in the first window: " + std::to_string(before));
    ASSERT_TRUE(in.Rewind());
    ASSERT_EQ(in.SkipBytes(kWindow - before), kWindow - before);
    std::int32_t v = 0;
    EXPECT_TRUE(in.ReadInt32(v));
    EXPECT_EQ(v, BigEndianAt(kWindow - before));
    EXPECT_EQ(in.Position(), kWindow - before + 4);
    char c = 0;
    in.ReadByte(c);
    // The byte after the value shows that the read took exactly four and that the data goes on in
    // step with the position.
    EXPECT_EQ(static_cast<unsigned char>(c), bytes[kWindow - before + 4]);
  }
}

TEST_F(KAVbinBufferedInputLargeFile, SkipCrossesWindows) {
  char c = 0;
  // Loads the first window, so the skip starts with bytes in hand and must go on beyond them.
  ASSERT_TRUE(in.ReadByte(c));
  // One and a half windows from offset 1 end in the middle of the second window, not on a boundary
  // where an error of one window's length could hide.
  const std::uint64_t skip = kWindow + kWindow / 2;
  EXPECT_EQ(in.SkipBytes(skip), skip);
  EXPECT_EQ(in.Position(), 1 + skip);
  EXPECT_EQ(in.BytesLeft(), bytes.size() - 1 - skip);
  in.SetInputEndianness(KAV_BIG_ENDIAN);
  std::int32_t v = 0;
  EXPECT_TRUE(in.ReadInt32(v));
  EXPECT_EQ(v, BigEndianAt(1 + skip));
  EXPECT_FALSE(in.Eof());

  // Past the end of the file: the skip stops there.
  const std::uint64_t left = in.BytesLeft();
  EXPECT_EQ(in.SkipBytes(left + 10), left);
  EXPECT_TRUE(in.Eof());
  EXPECT_EQ(in.Position(), bytes.size());
}

TEST_F(KAVbinBufferedInputLargeFile, RewindFromALaterWindow) {
  // Leaves two bytes, so the four-byte read runs past the end while a later window is loaded.
  in.SkipBytes(bytes.size() - 2);
  std::int32_t v;
  in.ReadInt32(v);
  ASSERT_TRUE(in.Eof());
  EXPECT_TRUE(in.Rewind());
  EXPECT_FALSE(in.Eof());
  EXPECT_EQ(in.Position(), 0u);
  EXPECT_EQ(in.BytesLeft(), bytes.size());
  char c = 0;
  in.ReadByte(c);
  EXPECT_EQ(static_cast<unsigned char>(c), bytes[0]);
  // The whole file is there again.
  EXPECT_EQ(in.SkipBytes(kWindow), kWindow);
  // One byte was read and kWindow skipped, so this is the byte at kWindow + 1, which has to come
  // from the second window.
  in.ReadByte(c);
  EXPECT_EQ(static_cast<unsigned char>(c), bytes[kWindow + 1]);
}

// In-place readers ask for bytes ahead; the window keeps the unread ones and
// reads behind them, and asking never consumes nor ends the input.
TEST_F(KAVbinBufferedInputLargeFile, WantMakesBytesAheadContiguous) {
  char c = 0;
  in.ReadByte(c);  // loads the first window
  // With the byte already read the position is kWindow - 3, and three bytes of the window are
  // unread. Want must keep those and add at least seven from the file behind them.
  ASSERT_EQ(in.SkipBytes(kWindow - 4), kWindow - 4);
  ASSERT_EQ(in.Available(), 3u);
  ASSERT_TRUE(in.Want(10));
  ASSERT_GE(in.Available(), 10u);
  EXPECT_EQ(in.Position(), kWindow - 3);
  EXPECT_EQ(std::memcmp(in.Data(), bytes.data() + kWindow - 3, 10), 0);
  // Moves past bytes that Want has made available. The position goes from kWindow - 3 to kWindow +
  // 7, where the next byte is read.
  in.Advance(10);
  in.ReadByte(c);
  EXPECT_EQ(static_cast<unsigned char>(c), bytes[kWindow + 7]);

  // Refused because of the window's size, although the file still holds that many bytes. The
  // position must stay as it was.
  EXPECT_FALSE(in.Want(kWindow + 1)) << "more than a window";
  EXPECT_EQ(in.Position(), kWindow + 8);

  const std::size_t last = bytes.size() - 5;
  in.SkipBytes(last - in.Position());
  // The request fails by one byte, yet the five that remain are at hand afterwards and can be read
  // as usual. Reading exactly those does not set the end either.
  EXPECT_FALSE(in.Want(6)) << "more than the input holds";
  EXPECT_FALSE(in.Eof());
  ASSERT_EQ(in.Available(), 5u);
  Bytes tail(5);
  EXPECT_EQ(in.ReadBytes(tail.data(), 5), 5u);
  EXPECT_TRUE(std::equal(tail.begin(), tail.end(), bytes.begin() + std::ptrdiff_t(last)));
  EXPECT_FALSE(in.Eof());

  // A window that moved is no longer the file's start.
  ASSERT_TRUE(in.Rewind());
  in.ReadByte(c);
  EXPECT_EQ(static_cast<unsigned char>(c), bytes[0]);

  KAVbinBufferedInput memory;
  // Just the first 100 bytes are given, so Want is bounded by the input's length and not by the
  // size of a file window.
  memory.OpenMemory(bytes.data(), 100);
  EXPECT_TRUE(memory.Want(100));
  EXPECT_FALSE(memory.Want(101));
  EXPECT_EQ(memory.Available(), 100u);
}

TEST_F(KAVbinBufferedInputLargeFile, ReportsEachWindowAfterTheFirstAsReadingProgress) {
  ProgressRecorder progress;
  KAVbinBufferedInput reported;
  // The recorder is attached before Open, and it stays attached for the second file opened below.
  reported.SetProgress(&progress);
  ASSERT_EQ(reported.Open(path.c_str()), 0);
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass ? "after a rewind" : "first pass");
    progress.reports.clear();
    char c;
    while (reported.ReadByte(c)) {
    }
    // The file is two windows and 1000 bytes. The first load is silent, the second reports 2 *
    // kWindow of the whole, and the last reports 1. The second pass must give the same two
    // reports, so Rewind starts the progress over.
    const std::vector<std::pair<std::string, float>> expected = {
        {"reading", float(double(2 * kWindow) / double(bytes.size()))}, {"reading", 1.0f}};
    EXPECT_EQ(progress.reports, expected);
    ASSERT_TRUE(reported.Rewind());
  }

  // A file of one window reports nothing.
  progress.reports.clear();
  ASSERT_EQ(reported.Open(WriteFile("one window.bin", Pattern(kWindow)).c_str()), 0);
  // Asks for one byte more than there is, so the end of the file is reached and still nothing is
  // reported.
  EXPECT_EQ(reported.SkipBytes(kWindow + 1), kWindow);
  EXPECT_TRUE(progress.reports.empty());
}

// Reads ahead of the position, from any thread: from the window where the
// bytes lie in it, from the file elsewhere, short at the end of the input
// and of a file cut shorter since it was opened; none moves the position.
TEST_F(KAVbinBufferedInputLargeFile, ReadsAtAnOffsetLeaveThePositionWhereItIs) {
  ASSERT_EQ(in.SkipBytes(10), 10u);
  // Loads the window that WindowAt looks into next. WindowAt itself answers from what is loaded
  // and gives null for anything else.
  ASSERT_TRUE(in.Want(100));
  const char* window = in.WindowAt(10, 100);
  ASSERT_EQ(window, in.Data());
  EXPECT_EQ(in.WindowAt(kWindow + 10, 1), nullptr) << "beyond the window";
  EXPECT_EQ(in.WindowAt(bytes.size(), 1), nullptr) << "beyond the input";

  Bytes back(5000);
  // One range starts before the position, one runs across the first window's end, and one across
  // the second's. The last ends at 2 * kWindow + 1000, exactly the end of the file.
  for (const std::uint64_t at :
       {std::uint64_t(0), std::uint64_t(kWindow - 7), std::uint64_t(2 * kWindow - 4000)}) {
    ASSERT_EQ(in.ReadAt(at, back.data(), back.size()), back.size()) << "at " << at;
    EXPECT_TRUE(std::equal(back.begin(), back.end(), bytes.begin() + std::ptrdiff_t(at))) << "at " << at;
  }
  const std::uint64_t nearEnd = bytes.size() - 300;
  EXPECT_EQ(in.ReadAt(nearEnd, back.data(), back.size()), 300u) << "short at the end of the input";
  EXPECT_EQ(in.ReadAt(bytes.size() + 5, back.data(), 1), 0u);
  EXPECT_EQ(in.Position(), 10u);
  char c = 0;
  // The next byte is still the one at offset 10: reading elsewhere in the file has not disturbed
  // the sequential reads.
  ASSERT_TRUE(in.ReadByte(c));
  EXPECT_EQ(static_cast<unsigned char>(c), bytes[10]);

  // The input still has the size found when it was opened. The read must deliver the 100 bytes
  // that are really there and not the number the old size promises.
  ASSERT_EQ(::truncate(path.c_str(), off_t(kWindow + 100)), 0) << std::strerror(errno);
  EXPECT_EQ(in.ReadAt(kWindow, back.data(), back.size()), 100u) << "short at the end of the file as it is";
  EXPECT_EQ(in.IoError(), 0) << "a read at an offset records nothing";
}

TEST(KAVbinBufferedInput, AMemoryInputIsOneWindowForReadsAtAnOffset) {
  const Bytes bytes = {1, 2, 3, 4, 5, 6};
  KAVbinBufferedInput in;
  OpenBytes(in, bytes);
  ASSERT_NE(in.WindowAt(0, 6), nullptr);
  // Offset 2 with length 4 ends exactly at 6, the end of the input, and is granted. One byte more
  // is refused.
  EXPECT_EQ(in.WindowAt(2, 4)[0], 3);
  EXPECT_EQ(in.WindowAt(2, 5), nullptr);
  unsigned char back[6] = {};
  EXPECT_EQ(in.ReadAt(1, back, 5), 5u);
  EXPECT_EQ(back[4], 6);
  // Three bytes lie after offset 3, but they are not delivered: a memory input gives the whole
  // range or nothing, where a file gives what it has.
  EXPECT_EQ(in.ReadAt(3, back, 6), 0u) << "past the end of a memory input nothing is copied";
}

// ---- reads and seeks that fail, come up short or are interrupted ----------------

// The large file read through file calls that follow a plan.
class KAVbinBufferedInputFaults : public KAVbinBufferedInputLargeFile {
protected:
  void Reopen(const IoFaultPlan& plan) {
    // The plan and the file calls are set before Open, so they cover the new input from its first
    // read. The tests count failures from here, not from an earlier plan.
    calls.faults.Follow(plan);
    in.SetFileAccess(&calls);
    ASSERT_EQ(in.Open(path.c_str()), 0) << in.Error();
  }

  // Every byte up to the first read that comes back short, in odd chunks.
  Bytes ReadAll() {
    Bytes back;
    unsigned char chunk[4093];
    for (;;) {
      const std::size_t n = in.ReadBytes(chunk, sizeof chunk);
      back.insert(back.end(), chunk, chunk + n);
      // The bytes of a short chunk are kept before returning, so the result has everything up to
      // the end or the failure.
      if (n < sizeof chunk) return back;
    }
  }

  FaultyFileAccess calls;
};

TEST_F(KAVbinBufferedInputFaults, ReadErrorEndsTheInputWithItsErrnoKept) {
  IoFaultPlan plan;
  // Half-way through the second window, so the window being loaded is filled in part when the
  // error comes.
  plan.readErrorAt = kWindow + kWindow / 2;
  Reopen(plan);
  const Bytes back = ReadAll();
  ASSERT_EQ(back.size(), plan.readErrorAt) << "every byte before the failure is delivered";
  EXPECT_TRUE(std::equal(back.begin(), back.end(), bytes.begin()));
  EXPECT_TRUE(in.Eof());
  EXPECT_EQ(in.IoError(), EIO);
  // One failure counted although ReadBytes came back short: the error is not tried again within
  // the read.
  EXPECT_EQ(calls.faults.failures, 1);

  // From then on the input acts as ended, and asks the file for nothing more.
  char c = 'x';
  EXPECT_FALSE(in.ReadByte(c));
  EXPECT_EQ(c, 0);
  EXPECT_FALSE(in.Want(1));
  EXPECT_EQ(in.SkipBytes(10), 0u);
  // A failed input cannot be rewound, even though the bytes before the failure were good; it has
  // to be opened again. The position stays at the failure.
  EXPECT_FALSE(in.Rewind());
  EXPECT_EQ(in.Position(), plan.readErrorAt);
  EXPECT_EQ(calls.faults.failures, 1);
  EXPECT_EQ(in.IoError(), EIO);

  // Opening again starts afresh.
  Reopen(IoFaultPlan());
  EXPECT_EQ(in.IoError(), 0);
  EXPECT_TRUE(ReadAll() == bytes);
  EXPECT_EQ(in.IoError(), 0) << "the end is not a failure";
}

TEST_F(KAVbinBufferedInputFaults, ReadErrorInsideAWantLeavesTheWindowsBytesToRead) {
  IoFaultPlan plan;
  plan.readErrorAt = kWindow + 10;
  Reopen(plan);
  // Leaves four bytes of the first window. The error lies ten bytes into the next, so Want can
  // gather 4 + 10 = 14 of the 100.
  ASSERT_EQ(in.SkipBytes(kWindow - 4), kWindow - 4);
  EXPECT_FALSE(in.Want(100));
  EXPECT_EQ(in.IoError(), EIO);
  EXPECT_FALSE(in.Eof()) << "asking ahead never ends the input";
  EXPECT_EQ(in.Available(), 14u);
  Bytes rest(20);
  // The 14 bytes gathered before the error are still delivered. This read sets the end because it
  // asked for 20.
  EXPECT_EQ(in.ReadBytes(rest.data(), rest.size()), 14u);
  EXPECT_TRUE(std::equal(rest.begin(), rest.begin() + 14, bytes.begin() + std::ptrdiff_t(kWindow - 4)));
  EXPECT_TRUE(in.Eof());
}

TEST_F(KAVbinBufferedInputFaults, FailedSeeksFailTheInput) {
  IoFaultPlan rewindFails;
  rewindFails.failRewind = true;
  {
    SCOPED_TRACE("a rewind from a later window");
    Reopen(rewindFails);
    // Moves on to a later window, so the start of the file is no longer in memory and the rewind
    // has to seek.
    ASSERT_EQ(in.SkipBytes(kWindow + 3), kWindow + 3);
    EXPECT_FALSE(in.Rewind());
    EXPECT_EQ(in.IoError(), EIO);
    char c;
    EXPECT_FALSE(in.ReadByte(c)) << "where the file stands is unknown";
    EXPECT_TRUE(in.Eof());
  }
  {
    SCOPED_TRACE("a rewind inside the first window needs no seek");
    Reopen(rewindFails);
    char c;
    ASSERT_TRUE(in.ReadByte(c));
    // Together with the byte read, the position is kWindow - 1, still inside the first window. The
    // rewind can go back in memory, so the planned failure is not met and the count stays 0.
    ASSERT_EQ(in.SkipBytes(kWindow - 2), kWindow - 2);
    EXPECT_TRUE(in.Rewind());
    EXPECT_EQ(in.IoError(), 0);
    EXPECT_EQ(calls.faults.failures, 0);
  }
  {
    SCOPED_TRACE("a skip that seeks");
    IoFaultPlan plan;
    plan.failSkip = true;
    Reopen(plan);
    char c;
    // Loads the window, of which kWindow - 1 bytes are then left. The skip passes those, and the
    // failed seek adds nothing to its result.
    ASSERT_TRUE(in.ReadByte(c));
    EXPECT_EQ(in.SkipBytes(kWindow + kWindow / 2), kWindow - 1) << "only what the window held is passed";
    EXPECT_TRUE(in.Eof());
    EXPECT_EQ(in.IoError(), EIO);
    EXPECT_FALSE(in.ReadByte(c));
  }
}

// Reads that deliver less than asked, or fail with EINTR first, read the file
// as it is: across windows, through skips, asks ahead and a rewind.
TEST_F(KAVbinBufferedInputFaults, ShortAndInterruptedReadsReadTheWholeFile) {
  // A shortReads of 0 sets no limit, which leaves the interruptions alone in that row. At 7 bytes
  // a read, a window takes a great many reads to fill.
  const struct {
    const char* name;
    std::size_t shortReads;
    bool interrupt;
  } cases[] = {{"short", 4093, false}, {"a few bytes at a time", 7, false}, {"interrupted", 0, true},
               {"short and interrupted", 1000, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    IoFaultPlan plan;
    plan.shortReads = c.shortReads;
    plan.interrupt = c.interrupt;
    Reopen(plan);
    EXPECT_TRUE(ReadAll() == bytes);
    EXPECT_TRUE(in.Eof());
    ASSERT_TRUE(in.Rewind());
    // Comes true only if the input goes on reading until the window is full, and does not take the
    // first short read for the end of the file.
    ASSERT_TRUE(in.Want(kWindow)) << "a whole window, gathered from many reads";
    EXPECT_EQ(std::memcmp(in.Data(), bytes.data(), kWindow), 0);
    const std::uint64_t skip = kWindow / 2 + 3;
    EXPECT_EQ(in.SkipBytes(skip), skip);
    // Half a window and three bytes on, the bytes at hand must match the file at exactly that
    // offset.
    ASSERT_TRUE(in.Want(64));
    EXPECT_EQ(std::memcmp(in.Data(), bytes.data() + skip, 64), 0);
    EXPECT_EQ(in.SkipBytes(kWindow + 5), kWindow + 5);
    char b = 0;
    ASSERT_TRUE(in.ReadByte(b));
    // The two skips add up, with no bytes lost or counted twice: this is the byte at skip +
    // kWindow + 5.
    EXPECT_EQ(static_cast<unsigned char>(b), bytes[skip + kWindow + 5]);
    EXPECT_FALSE(in.Eof());
    ASSERT_TRUE(in.Rewind());
    ASSERT_TRUE(in.ReadByte(b));
    EXPECT_EQ(static_cast<unsigned char>(b), bytes[0]);
    EXPECT_EQ(in.IoError(), 0);
    // Makes sure that the reads were in fact interrupted; without this the row could pass with
    // nothing tested.
    if (c.interrupt) {
      EXPECT_GT(calls.faults.interruptions, 0);
    }
  }
}

// A seek cannot tell that the file was cut shorter since it was opened: a
// skip must not count bytes that are no longer there as passed.
TEST_F(KAVbinBufferedInputLargeFile, SkipStopsAtTheEndOfAFileCutShorterSinceItWasOpened) {
  // Loads the first window while the file still has its full length, so its bytes stay readable
  // after the cut.
  char c = 0;
  ASSERT_TRUE(in.ReadByte(c));
  ASSERT_EQ(::truncate(path.c_str(), off_t(kWindow + 100)), 0) << std::strerror(errno);
  // The kWindow - 1 bytes left in the window and the 100 still in the file behind it are passed.
  // The size known from Open would have allowed the whole skip.
  EXPECT_EQ(in.SkipBytes(kWindow + kWindow / 2), kWindow - 1 + 100);
  EXPECT_TRUE(in.Eof());
  EXPECT_EQ(in.Position(), kWindow + 100);
  EXPECT_EQ(in.IoError(), 0) << "a shorter file is cut short, not failing";
}

TEST_F(KAVbinBufferedInputFile, OpenRefusesWhatIsMissingOrADirectoryAndNeverWaitsForAPipe) {
  KAVbinBufferedInput in;

  // Open returns the errno itself, and Error gives the text for the same number.
  EXPECT_EQ(in.Open(Path("missing.ply").c_str()), ENOENT);
  EXPECT_STREQ(in.Error(), std::strerror(ENOENT));
  EXPECT_FALSE(in.IsOpen());

  // POSIX lets a directory be opened for reading, so refusing it takes more than the open call.
  EXPECT_EQ(in.Open(dir.c_str()), EISDIR);
  EXPECT_STREQ(in.Error(), std::strerror(EISDIR));
  EXPECT_FALSE(in.IsOpen());

  // A pipe with no writer is opened at once, and closed at once although
  // no writer ever came.
  std::string fifo = Path("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
  made.push_back(fifo);
  // Runs on another thread, so that a call that blocks shows as a timeout here and does not hang
  // the test.
  std::future<int> opened = std::async(std::launch::async, [&] {
    const int status = in.Open(fifo.c_str());
    in.Close();
    return status;
  });
  // The pipe has to be given a writer before anything else waits on the future: wait, get and its
  // destructor would all hang on a blocked call.
  if (opened.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    ADD_FAILURE() << "Open or Close blocks on a pipe";
    int writer = ::open(fifo.c_str(), O_WRONLY);  // lets the blocked call return
    opened.wait();
    if (writer >= 0) ::close(writer);
  }
  EXPECT_EQ(opened.get(), 0);
  EXPECT_FALSE(in.IsOpen());
}

TEST_F(KAVbinBufferedInputFile, FailedOpenClosesThePreviousInput) {
  KAVbinBufferedInput in;
  ASSERT_EQ(in.Open(WriteFile("first.bin", {1, 2, 3}).c_str()), 0);
  // The first input is open at this point. The failed Open must leave nothing of it behind: no
  // size, no bytes, and reads that end at once.
  ASSERT_NE(in.Open(Path("missing.bin").c_str()), 0);
  EXPECT_FALSE(in.IsOpen());
  EXPECT_EQ(in.Size(), 0u);
  char c;
  EXPECT_FALSE(in.ReadByte(c));
  EXPECT_TRUE(in.Eof());
  // A successful open afterwards clears the reason.
  ASSERT_EQ(in.Open(Path("first.bin").c_str()), 0);
  // The text from the failed attempt must not outlive it, or callers would see an error on an
  // input that opened well.
  EXPECT_STREQ(in.Error(), "");
}

}  // namespace
