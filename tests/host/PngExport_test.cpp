// Tests - ostrel --png: the scene drawn into a PNG file, read back by the test, and the command lines it
// refuses.
#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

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
      {{"--view", "30"}, "--view"},       {{"--view", "400,0"}, "--view"},
      {{"--view", "0,-91"}, "--view"},    {{"--view", "nan,0"}, "--view"},
      {{"--view", "1e1,0"}, "--view"},    {{"--view", "10,20,30"}, "--view"},
      {{"--view", "10, 20"}, "--view"},   {{"--view", ",20"}, "--view"},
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
  for (const std::vector<std::string>& alone :
       std::vector<std::vector<std::string>>{{"--size", "10x10"}, {"--view", "0,0"}, {"--flat"}, {"--winding"}}) {
    std::vector<std::string> args = alone;
    args.push_back(Example("cube.ply"));
    OstrelRun run = RunOstrel(args);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(alone[0] + " requires --png"), std::string::npos) << run.err;
  }
  // One line, naming the value.
  ScratchDir dir;
  OstrelRun badView = RunOstrel({"--png", dir.Path("out.png"), "--view", "0,99", Example("cube.ply")});
  EXPECT_EQ(badView.err,
            "ostrel: --view: '0,99' is not AZ,EL in degrees, with AZ from -360 to 360 and EL from -90 to 90\n");
}

// The pixels of the image drawn with these options besides --png.
PngImage DrawWith(const std::vector<std::string>& options, const std::string& model,
                  const std::string& size = "64x64") {
  ScratchDir dir;
  std::vector<std::string> args = {"-q", "--png", dir.Path("out.png"), "--size", size};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back(model);
  OstrelRun run = RunOstrel(args);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out + run.err, "");
  return ReadPng(dir.Path("out.png"));
}

TEST(OstrelPng, ViewFlatAndWindingChangeTheImage) {
  const PngImage standard = DrawWith({}, Example("cube.ply"));
  ASSERT_TRUE(standard.read);
  EXPECT_EQ(DrawWith({"--view", "-30,20"}, Example("cube.ply")).rgb, standard.rgb);
  for (const char* view : {"0,0", "30,20", "-30.5,20", "180,-90"})
    EXPECT_NE(DrawWith({"--view", view}, Example("cube.ply")).rgb, standard.rgb) << view;

  // The cube wound clockwise: lit as it is the right way round, red with
  // --winding.
  PlyWriter ply(PlyEncoding::Ascii);
  ply.Declare("element vertex 8").Declare("property float x").Declare("property float y").Declare("property float z");
  ply.Declare("element face 6").Declare("property list uchar int vertex_indices");
  for (int corner = 0; corner < 8; ++corner)
    ply.Put("float", corner & 1).Put("float", corner >> 1 & 1).Put("float", corner >> 2);
  for (const auto& face : std::vector<std::vector<int>>{
           {1, 3, 2, 0}, {6, 7, 5, 4}, {4, 5, 1, 0}, {3, 7, 6, 2}, {2, 6, 4, 0}, {5, 7, 3, 1}}) {
    ply.Put("uchar", 4);
    for (int index : face) ply.Put("int", index);
  }
  ScratchDir dir;
  const std::string inward = dir.Write("inward.ply", ply.Bytes());
  const PngImage lit = DrawWith({}, inward), red = DrawWith({"--winding"}, inward),
                 flat = DrawWith({"--flat"}, inward);
  ASSERT_TRUE(lit.read && red.read && flat.read);
  const std::vector<int> middle = lit.At(32, 32), redMiddle = red.At(32, 32);
  EXPECT_GT(middle[2], middle[0]);
  EXPECT_GT(redMiddle[0], 2 * redMiddle[2]);
  // A cube's faces are flat whichever way it is shaded.
  EXPECT_EQ(flat.At(32, 32), middle);
}

// A point cloud of float x y z and the named float properties, one row of
// values per point.
std::string PointCloud(const std::vector<std::string>& properties,
                       const std::vector<std::vector<float>>& rows) {
  PlyWriter ply(PlyEncoding::LittleEndian);
  ply.Declare("element vertex " + std::to_string(rows.size()));
  for (const char* axis : {"x", "y", "z"}) ply.Declare(std::string("property float ") + axis);
  for (const std::string& name : properties) ply.Declare("property float " + name);
  for (const std::vector<float>& row : rows)
    for (float value : row) ply.Put("float", value);
  return ply.Bytes();
}

TEST(OstrelPng, UpTurnsAZUpScanUpright) {
  // A lopsided cap of points, written y-up and z-up (y becomes z, z
  // becomes -y): with --up z the second draws as the first.
  std::vector<std::vector<float>> yUp, zUp;
  for (int i = 0; i < 30; ++i)
    for (int j = 0; j < 30; ++j) {
      const float x = i / 15.0f - 1, z = j / 15.0f - 1 + 0.02f * i, y = 1 - 0.3f * (x * x + z * z);
      yUp.push_back({x, y, z});
      zUp.push_back({x, -z, y});
    }
  ScratchDir dir;
  const std::string upright = dir.Write("y.ply", PointCloud({}, yUp)),
                    lying = dir.Write("z.ply", PointCloud({}, zUp));
  const PngImage expected = DrawWith({}, upright);
  ASSERT_TRUE(expected.read);
  EXPECT_NE(DrawWith({}, lying).rgb, expected.rgb);
  EXPECT_EQ(DrawWith({"--up", "z"}, lying).rgb, expected.rgb);
}

TEST(OstrelPng, ColourByGivesViridisFromTheLowestValuesToTheHighest) {
  // A strip of points seen head-on, its property `ramp` growing from left
  // to right: dark purple at the left end, yellow at the right.
  std::vector<std::vector<float>> rows;
  for (int i = 0; i < 100; ++i)
    for (int j = 0; j < 20; ++j) rows.push_back({i / 50.0f - 1, j / 50.0f, 0, float(i)});
  ScratchDir dir;
  const PngImage image = DrawWith({"--view", "0,0", "--colour-by", "ramp"},
                                  dir.Write("ramp.ply", PointCloud({"ramp"}, rows)), "128x128");
  ASSERT_TRUE(image.read);
  std::vector<std::vector<int>> row;
  for (std::uint32_t x = 0; x < image.width; ++x)
    if (image.At(x, 64) != kSceneColour) row.push_back(image.At(x, 64));
  ASSERT_GT(row.size(), 80u);
  const std::vector<int> low = row[2], high = row[row.size() - 3];
  EXPECT_GT(low[2], low[1] + 40) << ::testing::PrintToString(low);
  EXPECT_GT(low[0], low[1] + 30) << ::testing::PrintToString(low);
  EXPECT_GT(high[0], high[2] + 100) << ::testing::PrintToString(high);
  EXPECT_GT(high[1], high[2] + 100) << ::testing::PrintToString(high);
}

TEST(OstrelPng, ASplatCaptureShowsItsColours) {
  // Three spheres of splats in red, green and blue, in a haze of nearly
  // transparent white ones, laid out as the Gaussian-splatting tools write
  // them (base colour as f_dc, opacity as a logit).
  const std::vector<std::string> properties = {"f_dc_0",  "f_dc_1", "f_dc_2", "opacity", "scale_0", "scale_1",
                                               "scale_2", "rot_0",  "rot_1",  "rot_2",   "rot_3"};
  const float dc = (1 - 0.5f) / 0.28209479f;  // f_dc of a full component; -dc is none
  std::mt19937 random(3);
  std::normal_distribution<float> gauss;
  std::uniform_real_distribution<float> uniform(-1, 1);
  std::vector<std::vector<float>> rows;
  for (int sphere = 0; sphere < 3; ++sphere)
    for (int s = 0; s < 1500; ++s) {
      float p[3] = {gauss(random), gauss(random), gauss(random)};
      const float length = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]) / 0.5f;
      std::vector<float> row = {p[0] / length + 1.2f * (sphere - 1), p[1] / length, p[2] / length};
      for (int c = 0; c < 3; ++c) row.push_back(c == sphere ? dc : -dc);
      for (float v : {4.0f, -4.0f, -4.0f, -4.0f, 1.0f, 0.0f, 0.0f, 0.0f}) row.push_back(v);
      rows.push_back(row);
    }
  for (int s = 0; s < 3000; ++s) {
    std::vector<float> row = {2 * uniform(random), uniform(random), uniform(random), dc, dc, dc};
    for (float v : {-6.0f, -4.0f, -4.0f, -4.0f, 1.0f, 0.0f, 0.0f, 0.0f}) row.push_back(v);
    rows.push_back(row);
  }
  ScratchDir dir;
  const PngImage image = DrawWith({}, dir.Write("splats.ply", PointCloud(properties, rows)), "256x256");
  ASSERT_TRUE(image.read);
  int dominant[3] = {0, 0, 0}, white = 0;
  for (std::uint32_t y = 0; y < image.height; ++y)
    for (std::uint32_t x = 0; x < image.width; ++x) {
      const std::vector<int> c = image.At(x, y);
      for (int k = 0; k < 3; ++k) dominant[k] += c[k] > c[(k + 1) % 3] + 120 && c[k] > c[(k + 2) % 3] + 120;
      white += c[0] > 200 && c[1] > 200 && c[2] > 200;
    }
  for (int k = 0; k < 3; ++k) EXPECT_GT(dominant[k], 1000) << "channel " << k;
  EXPECT_LT(white, 256 * 256 / 100);
}

TEST(OstrelPng, NothingToDrawStillWritesTheImageAndSaysSo) {
  auto model = [](int vertices, const std::vector<std::vector<int>>& faces) {
    PlyWriter ply(PlyEncoding::Ascii);
    ply.Declare("element vertex " + std::to_string(vertices))
        .Declare("property float x")
        .Declare("property float y")
        .Declare("property float z");
    ply.Declare("element face " + std::to_string(faces.size())).Declare("property list uchar int vertex_indices");
    for (int v = 0; v < vertices; ++v) ply.Put("float", v).Put("float", v % 2).Put("float", 0);
    for (const auto& face : faces) {
      ply.Put("uchar", double(face.size()));
      for (int index : face) ply.Put("int", index);
    }
    return ply.Bytes();
  };
  struct Case {
    const char* name;
    std::string bytes;
  };
  // No vertex; and faces that each name a vertex the model does not have.
  for (const Case& c : {Case{"empty.ply", model(0, {})}, Case{"astray.ply", model(3, {{0, 1, 3}, {0, 7, 2}})}}) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const std::string file = dir.Write(c.name, c.bytes), out = dir.Path("out.png");
    OstrelRun run = RunOstrel({"-q", "--png", out, "--size", "16x12", file});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "ostrel: " + file + ": nothing to draw\n");
    const PngImage image = ReadPng(out);
    ASSERT_TRUE(image.read) << image.error;
    EXPECT_EQ(image.width, 16u);
    for (std::uint32_t y = 0; y < image.height; ++y)
      for (std::uint32_t x = 0; x < image.width; ++x) EXPECT_EQ(image.At(x, y), kSceneColour);
  }
}

TEST(OstrelPng, FailuresAreReportedWithExitOne) {
  struct Case {
    std::string input, output, err;
  };
  ScratchDir dir;
  dir.Write("notes.txt", "not a model\n");
  // A directory OUT names the image after the input: here a directory is in the way.
  dir.MakeDirectory("cube.png");
  const std::vector<Case> cases = {
      {"$DIR/notes.txt", "$DIR/out.png", "ostrel: $DIR/notes.txt: not a PLY file\n"},
      {"$DIR/missing.ply", "$DIR/out.png", "ostrel: $DIR/missing.ply: No such file or directory\n"},
      {"$EX/cube.ply", "$DIR/nowhere/out.png", "ostrel: $DIR/nowhere/out.png: No such file or directory\n"},
      {"$EX/cube.ply", "$DIR", "ostrel: $DIR/cube.png: Is a directory\n"},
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
