// Tests - ostrel's command line: usage errors as one line naming the value; outputs checked before reading.
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "RunOstrel.h"
#include "SampleEcho.h"

namespace {

std::string Shown(const std::vector<std::string>& args) {
  std::string shown = "ostrel";
  for (const std::string& arg : args) shown += " " + arg;
  return shown;
}

// Each usage error is one line, "ostrel: " and what is wrong with which
// value, and the run reads nothing. "$DIR" stands for a scratch directory.
TEST(OstrelUsage, ErrorIsOneLineNamingTheValue) {
  struct Case {
    std::vector<std::string> args;
    std::string err;  // after "ostrel: "
  };
  const std::string cube = Example("cube.ply");
  const std::vector<Case> cases = {
      {{}, "no FILE to read"},
      {{"--quiet"}, "no FILE to read"},
      {{"--obj", "model.ply"}, "no FILE to read: --obj took 'model.ply' as its OUT"},
      {{"--png", "model.ply", "--size", "8x8"}, "no FILE to read: --png took 'model.ply' as its OUT"},
      {{"--png", "$DIR/out.png", "--size", "10x", cube},
       "--size: '10x' is not WxH with each side from 1 to 8192"},
      {{"--png", "$DIR/out.png", "--size=0x5", cube},
       "--size: '0x5' is not WxH with each side from 1 to 8192"},
      {{"--size", "8x8", cube}, "--size requires --png"},
      {{"--obj", "$DIR/out.obj", cube, cube}, "--obj: writes one FILE's scene unless OUT is a directory, and 2 FILEs were given"},
      {{"--bogus", cube}, "the following argument was not expected: --bogus"},
      {{cube, "--obj"}, "--obj: 1 required OUT missing"},
      {{"--identify", "--png", "$DIR/out.png", cube}, "--identify excludes --png"},
      {{"--up", "z", cube}, "--up needs --png or --html"},
      {{"--colour-by", "intensity", "--obj", "$DIR/out.obj", cube}, "--colour-by needs --png or --html"},
      {{"--png", "$DIR/out.png", "--up", "up", cube}, "--up: 'up' is not an axis: x, y, z, -x, -y or -z"},
      {{"--png", "$DIR/out.png", "--colour-range", "0,1", cube}, "--colour-range requires --colour-by"},
      {{"--png", "$DIR/out.png", "--colour-by", "x", "--colour-range", "2,2", cube},
       "--colour-range: '2,2' is not LO,HI: two numbers, LO below HI"},
      {{"--png", "$DIR/out.png", "--colour-by", "x", "--colour-range", "0,nan", cube},
       "--colour-range: '0,nan' is not LO,HI: two numbers, LO below HI"},
      {{"--png", "$DIR/out.png", "--html-all", cube}, "--html-all requires --html"},
  };
  ScratchDir dir;
  for (const Case& c : cases) {
    std::vector<std::string> args;
    for (const std::string& arg : c.args) args.push_back(Substitute(arg, {{"$DIR", dir.Root()}}));
    SCOPED_TRACE(Shown(args));
    OstrelRun run = RunOstrel(args);
    EXPECT_EQ(run.err, "ostrel: " + c.err + "\n");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.status, 2);
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.Root()));
}

// An output that would write over an input is refused before anything is
// read, however the two paths are spelled, and the input stays as it was.
// The runs start in the scratch directory, which holds a copy of the cube.
TEST(OstrelOutputs, OutputOntoAnInputIsRefusedAndTheInputKept) {
  struct Case {
    std::vector<std::string> args;
    std::string err;  // after "ostrel: "
  };
  const std::vector<Case> cases = {
      {{"--obj", "a.ply", "a.ply"}, "--obj: 'a.ply' would overwrite the input FILE 'a.ply'"},
      {{"--obj", "./a.ply", "a.ply"}, "--obj: './a.ply' would overwrite the input FILE 'a.ply'"},
      {{"--png", "$DIR/a.ply", "a.ply"}, "--png: '$DIR/a.ply' would overwrite the input FILE 'a.ply'"},
      {{"--obj", "linked.ply", "a.ply"}, "--obj: 'linked.ply' would overwrite the input FILE 'a.ply'"},
      {{"--obj", "a.ply", "sub/../symlink.ply"},
       "--obj: 'a.ply' would overwrite the input FILE 'sub/../symlink.ply'"},
      // Two outputs onto one file would leave only the second.
      {{"--obj", "out", "--png", "./out", "a.ply"}, "--png: './out' is the OUT of --obj too"},
      // A link to a file not made yet is that file: writing through it makes it.
      {{"--obj", "alias.obj", "--ply", "out", "a.ply"}, "--ply: 'out' is the OUT of --obj too"},
      {{"--obj", "sub/up.obj", "--png", "out", "a.ply"}, "--png: 'out' is the OUT of --obj too"},
  };
  ScratchDir dir;
  const std::string cube = ReadFileText(Example("cube.ply"));
  const std::string original = dir.Write("a.ply", cube);
  dir.MakeDirectory("sub");
  ASSERT_EQ(::link(original.c_str(), dir.Path("linked.ply").c_str()), 0);
  std::filesystem::create_symlink("a.ply", dir.Path("symlink.ply"));
  // Both dangling: "out" does not exist. The second is relative to its folder.
  std::filesystem::create_symlink("out", dir.Path("alias.obj"));
  std::filesystem::create_symlink("../out", dir.Path("sub/up.obj"));
  RunSettings inScratch;
  inScratch.workingDirectory = dir.Root();
  for (const Case& c : cases) {
    auto fill = [&](const std::string& text) { return Substitute(text, {{"$DIR", dir.Root()}}); };
    std::vector<std::string> args;
    for (const std::string& arg : c.args) args.push_back(fill(arg));
    SCOPED_TRACE(Shown(args));
    OstrelRun run = RunOstrel(args, inScratch);
    EXPECT_EQ(run.err, "ostrel: " + fill(c.err) + "\n");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(ReadFileText(original), cube);
    EXPECT_FALSE(FileExists(dir.Path("out")));
  }
}

// An output that cannot be created fails the run before the file is read:
// no echo, one error line, status 1, and nothing left behind.
TEST(OstrelOutputs, OutputThatCannotBeCreatedFailsBeforeReading) {
  struct Case {
    std::string option, out;
    std::string reason;
    std::string named = "";  // what a directory OUT adds to the path the error names
  };
  ScratchDir dir;
  dir.Write("notes.txt", "not a folder\n");
  dir.MakeDirectory("taken/cube.png");
  const std::string locked = dir.MakeDirectory("locked");
  ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);
  std::vector<Case> cases = {
      {"--obj", "$DIR/nowhere/out.obj", "No such file or directory"},
      {"--png", "$DIR/nowhere/out.png", "No such file or directory"},
      {"--obj", "$DIR/notes.txt/out.obj", "Not a directory"},
      // A directory OUT names the image after the input, and a directory is in the way.
      {"--png", "$DIR/taken", "Is a directory", "/cube.png"},
  };
  // The superuser writes into any folder.
  if (::geteuid() != 0) cases.push_back({"--obj", "$DIR/locked/out.obj", "Permission denied"});
  for (const Case& c : cases) {
    const std::string out = Substitute(c.out, {{"$DIR", dir.Root()}});
    SCOPED_TRACE(c.option + " " + out);
    OstrelRun run = RunOstrel({c.option, out, Example("cube.ply")});
    EXPECT_EQ(run.err, "ostrel: " + out + c.named + ": " + c.reason + "\n");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.status, 1);
  }
  EXPECT_TRUE(std::filesystem::is_empty(locked));
  ::chmod(locked.c_str(), 0755);
}

}  // namespace
