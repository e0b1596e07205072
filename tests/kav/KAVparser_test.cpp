// Tests - the parser bases: the order in which Parse drives the hooks, binding inputs, the reads of a binary parser.
#include "KAVbinParser.h"

#include <gtest/gtest.h>

#include "support/FaultyFileAccess.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Records every hook the framework calls, with what it found in the input.
class RecordingParser : public KAVbinParser {
public:
  explicit RecordingParser(KAVtextBufferedOutput* out) : KAVbinParser(out) {}

  std::int32_t Restart() override {
    calls.push_back("Restart");
    return 0;
  }
  // The limit is tested before each read, so a limit of 4 takes four bytes and leaves the fifth in
  // the input. With the default limit the loop ends when a read gives nothing, which happens at
  // the end and at a failed read alike.
  std::int32_t Identify() override {
    calls.push_back("Identify");
    // Reads its way into the input, as a header reader would.
    char c = 0;
    while (identifyRead.size() < identifyLimit && ReadBytes(&c, 1) == 1) identifyRead += c;
    return identifyStatus;
  }
  std::int32_t ParseFile() override {
    calls.push_back("ParseFile");
    char c = 0;
    // One byte is enough to show where the input stands when ParseFile starts. If the read gives
    // nothing, the field keeps its old value.
    if (ReadBytes(&c, 1) == 1) parseFirstByte = c;
    if (parseReadsAll) {
      char rest[4096];
      // A count below the full 4096 ends the loop; the hook cannot tell from it whether the input
      // ended or a read failed.
      while (ReadBytes(rest, sizeof rest) == sizeof rest) {
      }
      // A reader that meets the end says so, as it does for a file cut short.
      SetIncomplete("input ends early");
    }
    return parseStatus;
  }
  void Finish() override { calls.push_back("Finish"); }

  // Joining the names into one string lets a single comparison check which hooks ran, how often
  // and in what order.
  std::string Calls() const {
    std::string all;
    for (const std::string& call : calls) all += (all.empty() ? "" : " ") + call;
    return all;
  }

  // The protected reads, for the tests below.
  using KAVbinParser::GetLexer;
  using KAVbinParser::ReadBytes;
  using KAVbinParser::ReadDouble;
  using KAVbinParser::ReadFloat;
  using KAVbinParser::ReadInt16;
  using KAVbinParser::ReadInt32;
  using KAVbinParser::ReadInt8;
  using KAVbinParser::SkipBytes;

  std::vector<std::string> calls;
  std::string identifyRead;
  std::size_t identifyLimit = std::string::npos;  // bytes Identify reads at most
  bool parseReadsAll = false;                     // ParseFile reads on to the end
  char parseFirstByte = 0;
  std::int32_t identifyStatus = 0;
  std::int32_t parseStatus = 0;
};

void Bind(RecordingParser& parser, const std::string& bytes) {
  parser.SetInputMemory(bytes.data(), bytes.size(), "memory.ply");
}

// Parse gives back ParseFile's status when Identify gives 0, and Identify's own status otherwise.
// Finish runs in both cases, so a parser can rely on it for cleaning up.
TEST(KAVparser, ParseRunsParseFileOnlyWhenIdentifyGivesZero) {
  KAVtextBufferedOutput out;
  RecordingParser parser(&out);
  const struct {
    std::int32_t identify;
    std::int32_t parse;
    const char* calls;
    std::int32_t status;
  } cases[] = {
      {0, 0, "Restart Identify ParseFile Finish", 0},
      {0, 7, "Restart Identify ParseFile Finish", 7},
      {5, 0, "Restart Identify Finish", 5},
      {-1, 0, "Restart Identify Finish", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("Identify " + std::to_string(c.identify) + ", ParseFile " + std::to_string(c.parse));
    Bind(parser, "ply\n");
    // One parser serves all the cases, so the records are emptied before each. A 'p' left over
    // from an earlier case would let the first-byte check pass without a rewind.
    parser.calls.clear();
    parser.identifyRead.clear();
    parser.parseFirstByte = 0;
    parser.identifyStatus = c.identify;
    parser.parseStatus = c.parse;
    EXPECT_EQ(parser.Parse(), c.status);
    EXPECT_EQ(parser.Calls(), c.calls);
    EXPECT_EQ(parser.identifyRead, "ply\n");
    // Identify has read all four bytes by now, so ParseFile can see 'p' only if Parse went back to
    // the start in between.
    if (c.identify == 0) {
      EXPECT_EQ(parser.parseFirstByte, 'p') << "ParseFile starts at the first byte again";
    }
  }
}

// The exception does not leave Parse: it becomes KAV_PARSE_FAILED with ENOMEM as the reason,
// Finish is still called, and no result is left behind.
TEST(KAVparser, HookOutOfMemoryFailsTheParse) {
  KAVtextBufferedOutput out;
  struct Starved : RecordingParser {
    using RecordingParser::RecordingParser;
    std::int32_t ParseFile() override {
      calls.push_back("ParseFile");
      throw std::bad_alloc();
    }
  } parser(&out);
  Bind(parser, "x");
  EXPECT_EQ(parser.Parse(), KAV_PARSE_FAILED);
  EXPECT_EQ(parser.Failure(), ENOMEM);
  EXPECT_EQ(parser.Calls(), "Restart Identify ParseFile Finish");
  EXPECT_EQ(parser.result, nullptr);
}

// A file of two windows and a bit, bound to a parser whose file calls follow
// a plan. Identify reads all of it by default, so that the rewind must seek.
class KAVparserFaults : public ::testing::Test {
protected:
  static constexpr std::size_t kSize = 2 * KAVbinBufferedInput::kBufferSize + 100;

  void SetUp() override {
    char name[] = "/tmp/kavparser-faults.XXXXXX";
    // mkstemp writes the final name into the array, so the path is copied after the call. If the
    // call fails, path stays empty and TearDown has nothing to remove.
    const int fd = ::mkstemp(name);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    path = name;
    const std::string bytes(kSize, 'p');
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    ::close(fd);
  }
  void TearDown() override {
    if (!path.empty()) ::unlink(path.c_str());
  }

  void Bind(const IoFaultPlan& plan) {
    calls.faults.Follow(plan);
    // The file access is set before SetInput, so that the calls made for the newly bound file
    // already follow the plan.
    parser.binLexer->GetInput()->SetFileAccess(&calls);
    ASSERT_EQ(parser.SetInput(entry_ref(path), 0), 0);
  }

  std::string path;
  // The parser is given pointers to this object and to the output. Both are declared before it and
  // so are destroyed after it; keep that order.
  FaultyFileAccess calls;
  KAVtextBufferedOutput out;
  RecordingParser parser{&out};
};

// A failure outweighs whatever the hooks said: "not accepted" (5) from an
// Identify that met a failed read means nothing about the input.
TEST_F(KAVparserFaults, FailedReadsAndSeeksFailTheParseApartFromEveryHookStatus) {
  const struct {
    const char* name;
    std::uint64_t readErrorAt;
    bool failRewind;
    std::size_t identifyLimit;
    const char* calls;
  } cases[] = {
      {"the rewind after Identify", IoFaultPlan::kNever, true, std::string::npos, "Restart Identify Finish"},
      {"a read in Identify", 1500000, false, std::string::npos, "Restart Identify Finish"},
      {"a read in ParseFile", 1500000, false, 4, "Restart Identify ParseFile Finish"},
  };
  // Each fault is tried with an Identify that accepts the input (0) and with one that refuses it
  // (5), since a refusal decides whether the later steps are reached at all.
  for (std::int32_t identifyStatus : {0, 5}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", Identify gives " + std::to_string(identifyStatus));
      IoFaultPlan plan;
      plan.readErrorAt = c.readErrorAt;
      plan.failRewind = c.failRewind;
      Bind(plan);
      parser.calls.clear();
      parser.identifyRead.clear();
      parser.identifyLimit = c.identifyLimit;
      // Without this ParseFile would stop after its first byte, far short of the failing read at
      // 1500000.
      parser.parseReadsAll = true;
      parser.identifyStatus = identifyStatus;
      // Only an Identify without a limit reads as far as the fault. With the limit of 4 it stops
      // long before it, and a failing rewind is not a read at all.
      const bool identifyMetTheFailure =
          c.readErrorAt != IoFaultPlan::kNever && c.identifyLimit == std::string::npos;
      // When Identify gives 5, Parse ends before the rewind and ParseFile, so their faults are not
      // met. With the limit of 4, for example, the status stays 5 and Failure gives 0; with
      // Identify giving 0, the same plan ends in KAV_PARSE_FAILED and EIO.
      const bool failed = identifyStatus == 0 || identifyMetTheFailure;

      EXPECT_EQ(parser.Parse(), failed ? KAV_PARSE_FAILED : 5);
      EXPECT_EQ(parser.Failure(), failed ? EIO : 0);
      EXPECT_EQ(parser.Calls(), failed ? c.calls : "Restart Identify Finish");
      // In the ParseFile case the hook itself reports "input ends early", because the failed read
      // looks like an end to it. The failure must win over that text.
      EXPECT_EQ(parser.Incomplete(), "") << "a failure is more than a file cut short";
      // The reason outlives the input.
      parser.Terminate();
      EXPECT_EQ(parser.Failure(), failed ? EIO : 0);
    }
  }
}

TEST_F(KAVparserFaults, ShortAndInterruptedReadsParseAsUsual) {
  IoFaultPlan plan;
  plan.shortReads = 4093;
  plan.interrupt = true;
  Bind(plan);
  EXPECT_EQ(parser.Parse(), 0);
  EXPECT_EQ(parser.Failure(), 0);
  // Every byte has to arrive: a short count must not pass for the end of the file, nor an
  // interruption for a failure.
  EXPECT_EQ(parser.identifyRead, std::string(kSize, 'p'));
  EXPECT_EQ(parser.parseFirstByte, 'p');
  // This proves that interruptions did occur; without it the test could pass on undisturbed reads.
  EXPECT_GT(calls.faults.interruptions, 0);
}

// An abort requested before Parse does not carry over into the run, so a parser that was stopped
// once can be used again.
TEST(KAVparser, ParseClearsAnEarlierAbort) {
  KAVtextBufferedOutput out;
  RecordingParser parser(&out);
  Bind(parser, "x");
  parser.Abort();
  EXPECT_TRUE(parser.IsAborted());
  parser.Parse();
  EXPECT_FALSE(parser.IsAborted());
}

TEST(KAVparser, ConstructionBindsNothing) {
  KAVtextBufferedOutput out;
  RecordingParser parser(&out);
  EXPECT_EQ(parser.output, &out);
  EXPECT_EQ(parser.appli, nullptr);
  EXPECT_EQ(parser.result, nullptr);
  ASSERT_NE(parser.binLexer, nullptr);
  EXPECT_EQ(parser.GetLexer(), parser.binLexer);
  // With no input bound the name is an empty string and not null, so callers can print it
  // unchecked.
  EXPECT_STREQ(parser.GetLexer()->GetInputName(), "");
}

TEST(KAVparser, ReadsFollowTheInputsByteOrder) {
  KAVtextBufferedOutput out;
  RecordingParser parser(&out);
  // In order: three letters, the int8 0xFF, the int16 01 00, the int32 00 00 00 02, the float 1.5
  // (3F C0 00 00), the double 2.5 (40 04 and six zeros), and a last byte 0x99 that shows the reads
  // took exactly their own sizes.
  const unsigned char bytes[] = {'a', 'b', 'c', 0xFF, 0x01, 0x00, 0x00, 0x00, 0x00, 0x02,
                                 0x3F, 0xC0, 0x00, 0x00,
                                 0x40, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x99};
  parser.SetInputMemory(bytes, sizeof bytes, "typed.ply");
  EXPECT_STREQ(parser.GetLexer()->GetInputName(), "typed.ply");
  // The order matters to the values below: read as little-endian, the int16 would be 1 instead of
  // 256 and the int32 33554432 instead of 2.
  parser.binLexer->GetInput()->SetInputEndianness(KAV_BIG_ENDIAN);

  char text[3] = {};
  EXPECT_EQ(parser.ReadBytes(text, 1), 1);
  EXPECT_EQ(parser.ReadBytes(text + 1, 2), 2);
  EXPECT_EQ(std::string(text, 3), "abc");
  // A count of zero or less reads nothing and does not move the position, as the next read still
  // finds 0xFF.
  EXPECT_EQ(parser.ReadBytes(text, 0), 0);
  EXPECT_EQ(parser.ReadBytes(text, -4), 0);

  signed char i8 = 0;
  parser.ReadInt8(i8);
  EXPECT_EQ(i8, -1);
  std::int16_t i16 = 0;
  parser.ReadInt16(i16);
  EXPECT_EQ(i16, 0x0100);
  std::int32_t i32 = 0;
  parser.ReadInt32(i32);
  EXPECT_EQ(i32, 2);
  float f = 0;
  parser.ReadFloat(f);
  EXPECT_EQ(f, 1.5f);
  double d = 0;
  parser.ReadDouble(d);
  EXPECT_EQ(d, 2.5);
  EXPECT_FALSE(parser.Eof());

  parser.SkipBytes(-5);  // a negative skip passes nothing
  char last = 0;
  EXPECT_EQ(parser.ReadBytes(&last, 1), 1);
  EXPECT_EQ(static_cast<unsigned char>(last), 0x99);
  // Taking the last byte does not set Eof; it is set by the next read, which finds nothing. That
  // read also clears its target, so last goes from 0x99 to 0.
  EXPECT_FALSE(parser.Eof());
  EXPECT_EQ(parser.ReadBytes(&last, 1), 0);
  EXPECT_EQ(last, 0);
  EXPECT_TRUE(parser.Eof());
}

TEST(KAVparser, SkipPastTheEndSetsEof) {
  KAVtextBufferedOutput out;
  RecordingParser parser(&out);
  Bind(parser, "0123");
  parser.SkipBytes(3);
  EXPECT_FALSE(parser.Eof());
  // One byte is left after the first skip, so skipping two goes past the end.
  parser.SkipBytes(2);
  EXPECT_TRUE(parser.Eof());
}

TEST(KAVparser, TerminateReleasesTheInput) {
  KAVtextBufferedOutput out;
  RecordingParser parser(&out);
  Bind(parser, "ply");
  // After Terminate the parser acts as if its input were empty: a read gives 0 and sets Eof,
  // though "ply" was never read.
  parser.Terminate();
  char c = 'x';
  EXPECT_EQ(parser.ReadBytes(&c, 1), 0);
  EXPECT_TRUE(parser.Eof());
}

TEST(KAVparser, SetInputOpensTheFileAndNamesItByItsLeaf) {
  KAVtextBufferedOutput out;
  RecordingParser parser(&out);
  char dir[] = "/tmp/kavparser.XXXXXX";
  ASSERT_NE(::mkdtemp(dir), nullptr);
  std::string path = std::string(dir) + "/cube.ply";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fputs("ply\n", file);
  std::fclose(file);

  EXPECT_EQ(parser.SetInput(entry_ref(path), 0), 0);
  EXPECT_STREQ(parser.GetLexer()->GetInputName(), "cube.ply");
  EXPECT_EQ(parser.Parse(), 0);
  EXPECT_EQ(parser.identifyRead, "ply\n");
  EXPECT_EQ(parser.parseFirstByte, 'p');

  // The directory was made for this test and holds only cube.ply, so the open is sure to fail with
  // ENOENT.
  std::string missing = std::string(dir) + "/none.ply";
  EXPECT_EQ(parser.SetInput(entry_ref(missing), 0), ENOENT);
  EXPECT_STREQ(parser.InputError(), std::strerror(ENOENT));
  // The name changes even though the bind failed, so a message about the error can name the file
  // that was asked for.
  EXPECT_STREQ(parser.GetLexer()->GetInputName(), "none.ply");
  char c;
  EXPECT_EQ(parser.ReadBytes(&c, 1), 0) << "a failed bind leaves no input";

  ::unlink(path.c_str());
  ::rmdir(dir);
}

}  // namespace
