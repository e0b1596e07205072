// Tests - ostrel on a file whose data ends early: a line on standard error, the outputs written, exit
// status 3.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "RunOstrel.h"
#include "SampleEcho.h"
#include "support/PngImage.h"

namespace {

// Runs ostrel on a cube whose face list stops early and compares standard output, standard error
// and exit status exactly. CutCube writes the input into a ScratchDir, which has to outlive the
// run, and the cut line is built from that path plus this shared ending. The parameterised cases
// run several files at once; they carry placeholders because the scratch path is known only once a
// test has started.
const char* const kCutLine =
    ": input ends in element face after 4 of 6 instances; what was read in full is kept\n";

// The ASCII cube without its last two faces.
std::string CutCube(const ScratchDir& dir) {
  std::string text = ReadFileText(Example("cube.ply"));
  // Cuts at the start of the fifth face line, leaving four whole faces under a header that still
  // declares six. If the sample no longer held this text, find would give npos and resize would
  // throw, so an uncut cube is never tested by mistake.
  text.resize(text.find("4 2 3 7 6\n"));
  return dir.Write("cut.ply", text);
}

TEST(OstrelCutShort, StandardOutputKeepsTheReadersWarningAndNothingMore) {
  ScratchDir dir;
  const std::string cut = CutCube(dir);
  OstrelRun run = RunOstrel({cut});
  std::string echo = CubeEcho("ascii", "cut.ply");
  // Starts from the whole cube's echo, so everything but the added warning and the lower face
  // count has to stay as it was.
  echo = Substitute(echo, {{"parse 6 face\n",
                            "parse 6 face\n*** warning: input ends in element face after 4 of 6 "
                            "instances\n"},
                           {"6 faces (0 triangles, 6 quads", "4 faces (0 triangles, 4 quads"}});
  EXPECT_EQ(run.out, echo);
  EXPECT_EQ(run.err, "ostrel: " + cut + kCutLine);
  EXPECT_EQ(run.status, 3);
}

TEST(OstrelCutShort, EveryOutputIsWrittenFromWhatWasRead) {
  ScratchDir dir;
  const std::string cut = CutCube(dir);
  const std::string obj = dir.Path("cut.obj"), ply = dir.Path("cut out.ply"), png = dir.Path("cut.png");
  OstrelRun run = RunOstrel({"-q", "--obj", obj, "--ply", ply, "--png", png, "--size", "8x8", cut});
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "ostrel: " + cut + kCutLine);
  EXPECT_EQ(run.status, 3);

  const std::string objText = ReadFileText(obj);
  // The +1 steps over the newline, and substr runs to the end of the file: exactly four faces,
  // with nothing after them.
  EXPECT_EQ(objText.substr(objText.find("\nf ") + 1), "f 1 4 3 2\nf 5 6 7 8\nf 1 2 6 5\nf 2 3 7 6\n");
  // The PLY file holds the same object, in full this time.
  OstrelRun reread = RunOstrel({"-q", "--obj", dir.Path("reread.obj"), ply});
  EXPECT_EQ(reread.err, "");
  EXPECT_EQ(reread.status, 0);
  EXPECT_EQ(ReadFileText(dir.Path("reread.obj")), ReadFileText(obj));
  EXPECT_TRUE(ReadPng(png).read);
}

// Exit statuses over several files. "$CUT" is the cut cube, "$MISSING" a
// file that is not there.
struct StatusCase {
  const char* name;
  std::vector<std::string> args;
  std::string err;
  int status;
};

void PrintTo(const StatusCase& c, std::ostream* os) {
  *os << c.name;
}

class OstrelCutShortStatus : public testing::TestWithParam<StatusCase> {};

TEST_P(OstrelCutShortStatus, FailureOutweighsCutShortWhichOutweighsSuccess) {
  const StatusCase& c = GetParam();
  if (!FileExists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  ScratchDir dir;
  const std::string cut = CutCube(dir);
  // Fills arguments and expected errors alike, so both name the same scratch paths.
  auto fill = [&](const std::string& text) {
    return Substitute(text,
                      {{"$CUT", cut}, {"$MISSING", dir.Path("missing.ply")}, {"$EX", PLY_EXAMPLES_DIR}});
  };
  std::vector<std::string> args = {"--quiet"};
  for (const std::string& arg : c.args) args.push_back(fill(arg));
  OstrelRun run = RunOstrel(args);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, fill(c.err));
  EXPECT_EQ(run.status, c.status);
}

const std::string kCutErr = std::string("ostrel: $CUT") + kCutLine;
const std::string kMissingErr = "ostrel: $MISSING: No such file or directory\n";

// Pairs come in both orders because the status must not depend on which file is last: cut and
// missing give 1 either way, while the error lines follow argument order.
INSTANTIATE_TEST_SUITE_P(
    Files, OstrelCutShortStatus,
    testing::Values(StatusCase{"CutThenWhole", {"$CUT", "$EX/cube.ply"}, kCutErr, 3},
                    StatusCase{"WholeThenCut", {"$EX/cube_le.ply", "$CUT"}, kCutErr, 3},
                    StatusCase{"CutTwice", {"$CUT", "$CUT"}, kCutErr + kCutErr, 3},
                    StatusCase{"CutThenMissing", {"$CUT", "$MISSING"}, kCutErr + kMissingErr, 1},
                    StatusCase{"MissingThenCut", {"$MISSING", "$CUT"}, kMissingErr + kCutErr, 1},
                    // The output that cannot be written fails the file the cut made 3.
                    StatusCase{"CutWithOutputFailure",
                               {"--obj", "/dev/full", "$CUT"},
                               kCutErr + "ostrel: /dev/full: No space left on device\n",
                               1}),
    [](const testing::TestParamInfo<StatusCase>& info) { return std::string(info.param.name); });

}  // namespace
