// Tests - ostrel --png: the scene drawn into a PNG file, read back by the test, and the command lines it
// refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "RunOstrel.h"
#include "SampleEcho.h"
#include "support/PlyWriter.h"
#include "support/PngImage.h"

// AddressSanitizer reserves more address space than any limit the tests set.
#if defined(__SANITIZE_ADDRESS__)
#define PNG_EXPORT_TESTS_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PNG_EXPORT_TESTS_ASAN 1
#endif
#endif

namespace {

const std::vector<int> kSceneColour = {128, 128, 128};  // the reader's (0.5, 0.5, 0.5)

TEST(OstrelPng, DrawsTheModelOverTheSceneColourAtTheRequestedSize) {
  ScratchDir dir;
  const std::string out = dir.Path("cube.png");
  OstrelRun run = RunOstrel({"--png", out, "--size", "64x48", Example("cube.ply")});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  // The image adds nothing to the reader's output.
  EXPECT_EQ(run.out, CubeEcho("ascii", "cube.ply"));
  const PngImage image = ReadPng(out);
  ASSERT_TRUE(image.read) << image.error;
  EXPECT_EQ(image.width, 64u);
  EXPECT_EQ(image.height, 48u);
  for (auto corner : {std::pair<int, int>{0, 0}, {63, 0}, {0, 47}, {63, 47}})
    EXPECT_EQ(image.At(corner.first, corner.second), kSceneColour);
  EXPECT_NE(image.At(32, 24), kSceneColour);
}

TEST(OstrelPng, DefaultSizeIsTenTwentyFourBySevenSixtyEight) {
  ScratchDir dir;
  const std::string out = dir.Path("pyramid.png");
  OstrelRun run = RunOstrel({"-q", "--png", out, Example("pyramid.ply")});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out + run.err, "");
  const PngImage image = ReadPng(out);
  ASSERT_TRUE(image.read) << image.error;
  EXPECT_EQ(image.width, 1024u);
  EXPECT_EQ(image.height, 768u);
}

TEST(OstrelPng, WritesBesideTheObj) {
  ScratchDir dir;
  OstrelRun run = RunOstrel({"-q", "--obj", dir.Path("cube.obj"), "--png", dir.Path("cube.png"), "--size",
                             "8x8", Example("cube_be.ply")});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(ReadFileText(dir.Path("cube.obj")).rfind("o main\n", 0), 0u);
  EXPECT_TRUE(ReadPng(dir.Path("cube.png")).read);
}

// Command lines refused before any file is read: status 2, a line naming
// the option, and no image.
TEST(OstrelPng, BadCommandLinesAreUsageErrors) {
  struct Case {
    std::vector<std::string> args;
    std::string option;  // named on standard error
  };
  const std::vector<Case> cases = {
      {{"--size", "0x10"}, "--size"},     {{"--size", "10x0"}, "--size"},
      {{"--size", "10"}, "--size"},       {{"--size", "x10"}, "--size"},
      {{"--size", "10x"}, "--size"},      {{"--size", "8193x10"}, "--size"},
      {{"--size", "10x99999"}, "--size"}, {{"--size", "-5x5"}, "--size"},
      {{"--size", "10x10x10"}, "--size"}, {{"--size", "1e3x10"}, "--size"},
      {{"--size", " 10x10"}, "--size"},   {{"--size", "4294967297x1"}, "--size"},
      {{"--identify"}, "--identify"},     {{"$EX/cube_le.ply"}, "--png"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    std::vector<std::string> args = {"--png", dir.Path("out.png")};
    for (const std::string& arg : c.args) args.push_back(Substitute(arg, {{"$EX", PLY_EXAMPLES_DIR}}));
    args.push_back(Example("cube.ply"));
    SCOPED_TRACE(::testing::PrintToString(args));
    OstrelRun run = RunOstrel(args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(c.option), std::string::npos) << run.err;
    EXPECT_FALSE(FileExists(dir.Path("out.png")));
  }
  OstrelRun sizeAlone = RunOstrel({"--size", "10x10", Example("cube.ply")});
  EXPECT_EQ(sizeAlone.status, 2);
  EXPECT_NE(sizeAlone.err.find("--size requires --png"), std::string::npos) << sizeAlone.err;
}

TEST(OstrelPng, FailuresAreReportedWithExitOne) {
  struct Case {
    std::string input, output, err;
  };
  ScratchDir dir;
  dir.Write("notes.txt", "not a model\n");
  const std::vector<Case> cases = {
      {"$DIR/notes.txt", "$DIR/out.png", "ostrel: $DIR/notes.txt: not a PLY file\n"},
      {"$DIR/missing.ply", "$DIR/out.png", "ostrel: $DIR/missing.ply: No such file or directory\n"},
      {"$EX/cube.ply", "$DIR/nowhere/out.png", "ostrel: $DIR/nowhere/out.png: No such file or directory\n"},
      {"$EX/cube.ply", "$DIR", "ostrel: $DIR: Is a directory\n"},
      {"$EX/cube.ply", "/dev/full", "ostrel: /dev/full: No space left on device\n"},
  };
  for (const Case& c : cases) {
    auto fill = [&](const std::string& text) {
      return Substitute(text, {{"$DIR", dir.Root()}, {"$EX", PLY_EXAMPLES_DIR}});
    };
    SCOPED_TRACE(fill(c.input) + " -> " + fill(c.output));
    if (c.output == "/dev/full" && !FileExists("/dev/full")) continue;
    OstrelRun run = RunOstrel({"-q", "--png", fill(c.output), "--size", "16x16", fill(c.input)});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, fill(c.err));
    EXPECT_FALSE(FileExists(dir.Path("out.png")));
  }
}

TEST(OstrelPng, PiledUpFacesStopTheDrawingWithExitOne) {
  // One large triangle, listed five thousand times: drawn in full it would
  // cover the image thousands of times over.
  PlyWriter ply(PlyEncoding::LittleEndian);
  ply.Declare("element vertex 3")
      .Declare("property float x")
      .Declare("property float y")
      .Declare("property float z");
  ply.Declare("element face 5000").Declare("property list uchar int vertex_indices");
  for (const auto& p : {std::vector<double>{0, 0, 0}, {1, 0, 0}, {0, 1, 0}})
    for (double c : p) ply.Put("float", c);
  for (int f = 0; f < 5000; ++f) ply.Put("uchar", 3).Put("int", 0).Put("int", 1).Put("int", 2);
  ScratchDir dir;
  const std::string model = dir.Write("piled.ply", ply.Bytes()), out = dir.Path("piled.png");
  OstrelRun run = RunOstrel({"-q", "--png", out, "--size", "64x64", model});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "ostrel: " + out +
                ": drawing stopped early: the faces would cover the image more than 64 times over; the "
                "image holds those drawn\n");
  // What was drawn is kept: the triangle's inside, toward its right angle.
  const PngImage image = ReadPng(out);
  ASSERT_TRUE(image.read) << image.error;
  int covered = 0;
  for (std::uint32_t y = 0; y < image.height; ++y)
    for (std::uint32_t x = 0; x < image.width; ++x) covered += image.At(x, y) != kSceneColour;
  EXPECT_GT(covered, 64 * 64 / 8);
}

TEST(OstrelPng, RunningOutOfMemoryWhileDrawingNamesTheImageWithExitOne) {
#ifdef PNG_EXPORT_TESTS_ASAN
  GTEST_SKIP() << "a limit on address space stops AddressSanitizer itself";
#endif
  // The cube reads in a few megabytes; its largest picture needs 700 MB of
  // image and depth buffer, which a 400 MB limit on the address space refuses.
  ScratchDir dir;
  const std::string out = dir.Path("cube.png");
  RunSettings limited;
  limited.program = "/bin/sh";
  OstrelRun run = RunOstrel({"-c", "ulimit -v 400000 && exec \"$0\" \"$@\"", OSTREL_PATH, "-q", "--png", out,
                             "--size", "8192x8192", Example("cube.ply")},
                            limited);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "ostrel: " + out + ": out of memory drawing the scene\n");
  EXPECT_FALSE(FileExists(out));
}

}  // namespace
