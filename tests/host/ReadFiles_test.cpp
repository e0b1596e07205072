// Tests - ostrel reading files: the echo on standard output, --identify, --quiet, error lines and exit statuses.
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RunOstrel.h"
#include "SampleEcho.h"

namespace {

TEST(OstrelRead, EchoesTheAsciiCubeLineByLine) {
  OstrelRun run = RunOstrel({Example("cube.ply")});
  // The comparison is of the whole text, so an extra, missing or reordered line fails the test.
  // CubeEcho is given the bare file name although ostrel is given the result of Example().
  EXPECT_EQ(run.out, CubeEcho("ascii", "cube.ply"));
  // Standard error is a pipe here: no progress line, nothing else either.
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
}

TEST(OstrelRead, BinaryCubesEchoLikeTheAsciiOneSaveTheirFormat) {
  struct Case {
    const char* file;
    const char* format;
  };
  for (const Case& c : {Case{"cube_be.ply", "bin big endian"}, Case{"cube_le.ply", "bin little endian"}}) {
    // Both cases fail on the same source lines, so the trace tells which file was being read.
    SCOPED_TRACE(c.file);
    OstrelRun run = RunOstrel({Example(c.file)});
    EXPECT_EQ(run.out, CubeEcho(c.format, c.file));
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
  }
}

TEST(OstrelRead, ReadsEachFileInTurnOnOneCommandLine) {
  // The little-endian cube comes first and last, with the ASCII one between. A repeated argument
  // must be read again, and nothing kept from one file or format may alter the next echo.
  OstrelRun run = RunOstrel({Example("cube_le.ply"), Example("cube.ply"), Example("cube_le.ply")});
  EXPECT_EQ(run.out, CubeEcho("bin little endian", "cube_le.ply") + CubeEcho("ascii", "cube.ply") +
                         CubeEcho("bin little endian", "cube_le.ply"));
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
}

TEST(OstrelRead, FileNameWithSpacesIsOneFile) {
  ScratchDir dir;
  // The copy has the same bytes as the ASCII cube, so its name and directory are the only
  // differences. RunOstrel starts the program without a shell, so the space reaches it inside one
  // argument.
  std::string spaced = dir.Write("unit cube.ply", ReadFileText(Example("cube.ply")));

  OstrelRun read = RunOstrel({spaced});
  EXPECT_EQ(read.out, CubeEcho("ascii", "unit cube.ply"));
  EXPECT_EQ(read.err, "");
  EXPECT_EQ(read.status, 0);

  OstrelRun identified = RunOstrel({"--identify", spaced});
  // An --identify answer repeats the path as it was given, directory included, whereas the echo
  // above carries just the file name.
  EXPECT_EQ(identified.out, spaced + ": ply\n");
  EXPECT_EQ(identified.err, "");
  EXPECT_EQ(identified.status, 0);
}

TEST(OstrelRead, QuietPrintsNothingButErrors) {
  ScratchDir dir;
  // The short spelling is tried here and the long one below.
  OstrelRun quiet = RunOstrel({"-q", Example("cube.ply"), Example("cube_be.ply")});
  EXPECT_EQ(quiet.out, "");
  EXPECT_EQ(quiet.err, "");
  EXPECT_EQ(quiet.status, 0);

  // Reader warnings are reader output too; a file cut short is told on
  // standard error all the same.
  std::string cut = ReadFileText(Example("cube.ply"));
  // Keeps the bytes before the first "1 1 1\n", which leaves 6 of the 8 declared vertices and no
  // faces; the expected message counts on this. If the example lost that text, find would return
  // npos and resize would throw.
  cut.resize(cut.find("1 1 1\n"));
  std::string cutPath = dir.Write("cut.ply", cut);
  OstrelRun warned = RunOstrel({"--quiet", cutPath});
  EXPECT_EQ(warned.out, "");
  EXPECT_EQ(warned.err, "ostrel: " + cutPath +
                            ": input ends in element vertex after 6 of 8 instances; what was read in full is kept\n");
  // A file cut short gives 3, unlike the missing file below, which gives 1.
  EXPECT_EQ(warned.status, 3);

  std::string missing = dir.Path("missing.ply");
  // The readable cube comes first, so its success must neither print anything nor hide the later
  // failure in the exit status.
  OstrelRun failed = RunOstrel({"--quiet", Example("cube.ply"), missing});
  EXPECT_EQ(failed.out, "");
  EXPECT_EQ(failed.err, "ostrel: " + missing + ": No such file or directory\n");
  EXPECT_EQ(failed.status, 1);
}

TEST(OstrelIdentify, AnswersForEachFileWithoutReadingIt) {
  ScratchDir dir;
  // Begins with the word but not with the line "ply".
  std::string notes = dir.Write("notes.txt", "ply is a file format\n");
  // A header with none of the data it declares: identifying looks at the header only.
  std::string header = dir.Write("header only.ply", "ply\nformat binary_little_endian 1.0\nelement vertex 1000\n"
                                                    "property float x\nend_header\n");
  OstrelRun run = RunOstrel({"--identify", Example("cube.ply"), notes, Example("cube_be.ply"), header,
                             Example("pyramid.ply"), Example("cube_le.ply")});
  // Answers come on standard output in argument order. "not ply" is an answer like the others, so
  // standard error stays empty, yet that one file among six is enough to make the status 1.
  EXPECT_EQ(run.out, Example("cube.ply") + ": ply\n" + notes + ": not ply\n" + Example("cube_be.ply") + ": ply\n" +
                         header + ": ply\n" + Example("pyramid.ply") + ": ply\n" + Example("cube_le.ply") +
                         ": ply\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 1);
}

TEST(OstrelIdentify, AllPlyIsSuccessAndUnreadableFilesAreErrors) {
  ScratchDir dir;
  OstrelRun all = RunOstrel({"--identify", Example("cube.ply"), Example("pyramid.ply")});
  EXPECT_EQ(all.out, Example("cube.ply") + ": ply\n" + Example("pyramid.ply") + ": ply\n");
  EXPECT_EQ(all.err, "");
  EXPECT_EQ(all.status, 0);

  std::string missing = dir.Path("missing.ply");
  // The missing file goes first to show that the run carries on to the cube. It gets no answer
  // line, just an error. Its status is the same 1 that a "not ply" answer gives, so the two
  // outcomes are told apart by the streams.
  OstrelRun unreadable = RunOstrel({"--identify", missing, Example("cube.ply")});
  EXPECT_EQ(unreadable.out, Example("cube.ply") + ": ply\n");
  EXPECT_EQ(unreadable.err, "ostrel: " + missing + ": No such file or directory\n");
  EXPECT_EQ(unreadable.status, 1);
}

// Files that cannot be read, alone and among readable ones. "$DIR" stands for
// the test's scratch directory, "$EX" for examples/.
struct FileCase {
  const char* name;
  std::vector<std::string> args;
  // Compared as it stands, without Fill, so a placeholder written here would not be replaced.
  std::string out;
  std::string err;
  int status;
};

// GoogleTest finds this through the argument's namespace, so it must stay beside FileCase. Without
// it, a failure would show the struct as raw bytes.
void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

// The rows are built when the tests are registered, before a fixture has its scratch directory,
// which is why paths are placeholders. In EveryBadFileReported, four arguments give one echo and
// three error lines, the latter in argument order.
std::vector<FileCase> FileCases() {
  const std::string cube = CubeEcho("ascii", "cube.ply");
  const std::string cubeBe = CubeEcho("bin big endian", "cube_be.ply");
  return {
      {"MissingFile", {"$DIR/missing.ply"}, "", "ostrel: $DIR/missing.ply: No such file or directory\n", 1},
      {"Directory", {"$DIR/folder.ply"}, "", "ostrel: $DIR/folder.ply: Is a directory\n", 1},
      {"TextFile", {"$DIR/notes.txt"}, "", "ostrel: $DIR/notes.txt: not a PLY file\n", 1},
      {"EmptyFile", {"$DIR/empty.ply"}, "", "ostrel: $DIR/empty.ply: not a PLY file\n", 1},
      {"MagicWithoutNewline", {"$DIR/magic.ply"}, "", "ostrel: $DIR/magic.ply: not a PLY file\n", 1},
      {"BadFileBetweenGoodOnes",
       {"$EX/cube.ply", "$DIR/notes.txt", "$EX/cube_be.ply"},
       cube + cubeBe,
       "ostrel: $DIR/notes.txt: not a PLY file\n",
       1},
      {"MissingFileAfterGoodOne",
       {"$EX/cube.ply", "$DIR/missing.ply"},
       cube,
       "ostrel: $DIR/missing.ply: No such file or directory\n",
       1},
      {"EveryBadFileReported",
       {"$DIR/missing.ply", "$EX/cube.ply", "$DIR/folder.ply", "$DIR/empty.ply"},
       cube,
       "ostrel: $DIR/missing.ply: No such file or directory\n"
       "ostrel: $DIR/folder.ply: Is a directory\n"
       "ostrel: $DIR/empty.ply: not a PLY file\n",
       1},
  };
}

class OstrelExitStatus : public testing::TestWithParam<FileCase> {
protected:
  // Creates each file the table names under $DIR except missing.ply, which must stay absent.
  // magic.ply holds the three letters with no line end, and folder.ply is a directory despite its
  // extension.
  void SetUp() override {
    dir.Write("notes.txt", "a note, not a model\n");
    dir.Write("empty.ply", "");
    dir.Write("magic.ply", "ply");
    dir.MakeDirectory("folder.ply");
  }
  // For example, "$DIR/notes.txt" becomes the scratch root followed by "/notes.txt". Text without
  // a key comes back unchanged.
  std::string Fill(const std::string& text) const {
    return Substitute(text, {{"$DIR", dir.Root()}, {"$EX", PLY_EXAMPLES_DIR}});
  }

  // GoogleTest makes a new fixture for each case, so each one gets its own directory, which lasts
  // until the case has finished.
  ScratchDir dir;
};

TEST_P(OstrelExitStatus, UnreadableFilesAreReportedAndTheRestRead) {
  const FileCase& c = GetParam();
  std::vector<std::string> args;
  for (const std::string& arg : c.args) args.push_back(Fill(arg));
  OstrelRun run = RunOstrel(args);
  EXPECT_EQ(run.out, c.out);
  // Error lines repeat the path as typed, so the expected text is filled in the same way as the
  // arguments. The streams are captured apart, so where an error falls between two echoes is not
  // checked.
  EXPECT_EQ(run.err, Fill(c.err));
  EXPECT_EQ(run.status, c.status);
}

// The row's name becomes the end of the test's name, so names must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Files, OstrelExitStatus, testing::ValuesIn(FileCases()),
                         [](const testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

TEST(OstrelUsage, WrongCommandLinesReadNothingAndExitTwo) {
  ScratchDir dir;
  const std::string out = dir.Path("out.obj");
  const std::string cube = Example("cube.ply");
  // The rows cover no file at all, an unknown option, --obj without its value, one --obj output
  // for two inputs, and --obj with --identify in both orders. The cubes named are real examples,
  // so the command line itself is what must be refused.
  const std::vector<std::vector<std::string>> commandLines = {
      {},
      {"-q"},
      {"--identify"},
      {"--bogus", cube},
      {cube, "--obj"},
      {"--obj", out, cube, Example("cube_le.ply")},
      {"--obj", out, "--identify", cube},
      {"--identify", "--obj", out, cube},
  };
  for (const auto& args : commandLines) {
    std::string shown;
    for (const std::string& arg : args) shown += " " + arg;
    SCOPED_TRACE("ostrel" + shown);
    OstrelRun run = RunOstrel(args);
    EXPECT_EQ(run.out, "");
    // One line, in the host's voice.
    EXPECT_EQ(run.err.rfind("ostrel: ", 0), 0u) << run.err;
    // The first newline must also be the last character. With empty text both sides would wrap to
    // npos and match, so the prefix check before this one is needed too.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    EXPECT_EQ(run.status, 2);
    // The directory is shared by all rows, so an output file created by one would fail the later
    // rows as well.
    EXPECT_FALSE(FileExists(out));
  }
}

TEST(OstrelUsage, HelpAndVersionAreAnswersNotErrors) {
  for (const char* flag : {"--help", "-h"}) {
    SCOPED_TRACE(flag);
    OstrelRun help = RunOstrel({flag});
    EXPECT_EQ(help.out.rfind("Reads PLY files", 0), 0u) << help.out;
    EXPECT_NE(help.out.find("\nUsage: ostrel [OPTIONS] [FILE...]\n"), std::string::npos) << help.out;
    // Each text is looked for anywhere in the help, so the order is free but the spelling is not:
    // "-q,--quiet" must appear without a space.
    for (const char* option : {"--add-ons", "--add-on PATH", "--identify", "-q,--quiet", "--obj OUT", "--ply OUT",
                               "--encoding ENCODING", "--version"})
      EXPECT_NE(help.out.find(option), std::string::npos) << option;
    // The leading newline and two spaces tie each status to the start of its own line, so a digit
    // elsewhere in the help cannot match.
    for (const char* status : {"\n  0  every file was read in full", "\n  1  a file was not PLY or could not be read",
                               "\n  2  the command line was wrong", "\n  3  no file failed, but one ended inside its data"})
      EXPECT_NE(help.out.find(status), std::string::npos) << status;
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.status, 0);
  }

  OstrelRun version = RunOstrel({"--version"});
  // Just the prefix is fixed, so a new version number does not break the test.
  EXPECT_EQ(version.out.rfind("ostrel ", 0), 0u) << version.out;
  EXPECT_EQ(version.out.find('\n'), version.out.size() - 1) << version.out;
  EXPECT_EQ(version.err, "");
  EXPECT_EQ(version.status, 0);
}

}  // namespace
