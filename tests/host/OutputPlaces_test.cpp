// Tests - where ostrel's outputs go: standard output for an OUT of "-", a directory's NAME.ext for each FILE.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RunOstrel.h"
#include "SampleEcho.h"

namespace {

// The options that write a file of the scene, with what they add to a name.
struct OutputOption {
  std::string option, extension;
};
const std::vector<OutputOption> kStreamable = {{"--ply", ".ply"}, {"--obj", ".obj"}, {"--html", ".html"}};

// An OUT of "-" writes on standard output what the same option writes into
// a file, byte for byte, and nothing else goes there: the echo is off, and a
// line the reader prints straight to standard output goes to standard error.
TEST(OstrelStandardOutput, CarriesExactlyWhatTheFileWouldHold) {
  ScratchDir dir;
  const std::string strayLine = std::string(FUZZ_CORPUS_DIR) + "/ascii-list-coordinate.ply";
  for (const std::string& input : {Example("torus.ply"), strayLine}) {
    for (const OutputOption& output : kStreamable) {
      // --ply refuses that file, whose coordinate is a list the reader
      // does not read: there is no copy of it to compare.
      if (output.option == "--ply" && input == strayLine) continue;
      SCOPED_TRACE(output.option + " " + input);
      const std::string file = dir.Path("out" + output.extension);
      OstrelRun toFile = RunOstrel({"-q", output.option, file, input});
      OstrelRun toStdout = RunOstrel({output.option, "-", input});
      EXPECT_EQ(toStdout.status, toFile.status);
      EXPECT_EQ(toStdout.out, ReadFileText(file));
      EXPECT_FALSE(toStdout.out.empty());
      EXPECT_EQ(toStdout.out.find("*** error"), std::string::npos);
      // The lines about the output name it: "-" in place of the file.
      std::string lines = toFile.out + toFile.err;
      for (std::size_t at; (at = lines.find(file)) != std::string::npos;) lines.replace(at, file.size(), "-");
      EXPECT_EQ(toStdout.err, lines);
    }
  }
  EXPECT_FALSE(FileExists("-"));
}

TEST(OstrelStandardOutput, OneOutputThereAtATime) {
  const std::string cube = Example("cube.ply");
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--ply", "-", "--obj", "-", cube}, "--ply: standard output ('-') is the OUT of --obj too"},
      {{"--html", "-", "--ply", "-", cube}, "--html: standard output ('-') is the OUT of --ply too"},
      {{"--png", "-", cube}, "--png: cannot write the image to standard output; give a file or a directory"},
      {{"--obj", "-", cube, cube},
       "--obj: writes one FILE's scene unless OUT is a directory, and 2 FILEs were given"},
  };
  for (const auto& [args, err] : cases) {
    SCOPED_TRACE(testing::PrintToString(args));
    OstrelRun run = RunOstrel(args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "ostrel: " + err + "\n");
  }
}

// "-" as a FILE is standard input, which no output writes over: the checks
// made before reading do not refuse it, whatever the OUT.
TEST(OstrelStandardOutput, InputOfDashIsNoOverlap) {
  ScratchDir dir;
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--ply", "-", "-"},
                                               std::vector<std::string>{"--obj", dir.Path("a.obj"), "-"}}) {
    RunSettings settings;
    settings.workingDirectory = dir.Root();
    OstrelRun run = RunOstrel(args, settings);
    EXPECT_NE(run.status, 2) << run.err;
    EXPECT_EQ(run.err.find("overwrite"), std::string::npos) << run.err;
  }
}

// With a directory OUT, each FILE gets DIR/NAME.ext of each option, the
// same as a run of its own writes; the echo and the exit status are those
// of reading the files, the worst status winning.
TEST(OstrelOutputDirectory, OneOutputPerFileNamedAfterIt) {
  ScratchDir dir;
  const std::string out = dir.MakeDirectory("out"), alone = dir.MakeDirectory("alone");
  const std::string cube = ReadFileText(Example("cube.ply"));
  const std::string cut = dir.Write("cut.model.ply", cube.substr(0, cube.size() - 10));
  const std::string notPly = dir.Write("notes.txt", "not a model\n");
  const std::vector<std::string> inputs = {Example("cube_le.ply"), Example("torus.ply"), cut, notPly};
  std::vector<std::string> args = {"--ply", out,      "--obj", out + "/", "--png",
                                   out,     "--size", "16x16", "--html",  out};
  args.insert(args.end(), inputs.begin(), inputs.end());
  OstrelRun run = RunOstrel(args);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, RunOstrel(inputs).out);

  for (const std::string name : {"cube_le", "torus", "cut.model"}) {
    const std::string input = name == "cut.model" ? cut : Example(name + ".ply");
    for (const OutputOption& output : {OutputOption{"--ply", ".ply"}, OutputOption{"--obj", ".obj"},
                                       OutputOption{"--png", ".png"}, OutputOption{"--html", ".html"}}) {
      SCOPED_TRACE(name + output.extension);
      const std::string single = alone + "/" + name + output.extension;
      std::vector<std::string> one = {"-q", output.option, single, input};
      if (output.option == "--png") one.insert(one.begin() + 1, {"--size", "16x16"});
      RunOstrel(one);
      const std::string written = ReadFileText(out + "/" + name + output.extension);
      EXPECT_FALSE(written.empty());
      EXPECT_EQ(written, ReadFileText(single));
    }
  }
  // Four outputs for each of the three files read; none for the one that is not PLY.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out), std::filesystem::directory_iterator()),
            12);

  // Without the file that fails, the cut one sets the status.
  OstrelRun cutRun = RunOstrel({"-q", "--ply", out, Example("cube.ply"), cut});
  EXPECT_EQ(cutRun.status, 3);
}

// Refused before anything is read, and nothing written: two FILEs that
// would write one name, an output onto an input, a FILE with no name.
TEST(OstrelOutputDirectory, NamesThatClashAreRefusedBeforeReading) {
  ScratchDir dir;
  const std::string out = dir.MakeDirectory("out");
  const std::string a = dir.MakeDirectory("a");
  dir.MakeDirectory("b");
  const std::string cube = ReadFileText(Example("cube.ply"));
  const std::string first = dir.Write("a/model.ply", cube), second = dir.Write("b/model.PLY", cube);
  const std::string inOut = dir.Write("out/cube.ply", cube);
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--ply", out, first, second},
       "--ply: '" + first + "' and '" + second + "' would both write '" + out + "/model.ply'"},
      {{"--obj", out, Example("cube.ply"), first, second},
       "--obj: '" + first + "' and '" + second + "' would both write '" + out + "/model.obj'"},
      {{"--ply", out, inOut}, "--ply: '" + inOut + "' would overwrite the input FILE '" + inOut + "'"},
      {{"--ply", out, first, a + "/"},
       "--ply: '" + a + "/' has no file name to name its output in '" + out + "' after"},
      {{"--html", out, first, "-"}, "--html: '-' has no file name to name its output in '" + out + "' after"},
  };
  for (const auto& [args, err] : cases) {
    SCOPED_TRACE(testing::PrintToString(args));
    OstrelRun run = RunOstrel(args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "ostrel: " + err + "\n");
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out), std::filesystem::directory_iterator()),
            1);
}

}  // namespace
