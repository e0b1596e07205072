// Tests - what --obj, --png and --html take from the file beyond the scene: what OBJ leaves out, per-face
// texture coordinates and the texture's material library, face colours, and double coordinates drawn
// without stair-steps.
#include <string>

#include <gtest/gtest.h>

#include "RunOstrel.h"
#include "support/DocumentFixtures.h"
#include "support/LineStraightness.h"
#include "support/PlyWriter.h"
#include "support/PngImage.h"

namespace {

// Writes PLY documents with more in them than plain geometry, runs ostrel on each and inspects the
// OBJ, material library, picture or page that results. The OBJ tests compare text: the line naming
// what was left out, the texture coordinates per corner and the library beside the OBJ. The
// picture tests read pixels back instead, since the drawing is judged by shape and colour: UtmLine
// makes a scan whose PNG MostOffTheLine then measures. Each test keeps its files in its own
// ScratchDir.
TEST(OstrelObjLeftOut, OneLineSaysWhatTheObjDoesNotHold) {
  struct Case {
    const char* fixture;
    std::string (*bytes)(PlyEncoding);
    const char* line;
  };
  // Within a line, commas part the properties of one element and a semicolon starts the next kind
  // of entry. A null line marks the case whose long list is built in the loop.
  const Case cases[] = {
      {"intensity scan", fixtures::IntensityScan,
       "vertex intensity, confidence, label, scalar_Distance, quality"},
      {"splats", fixtures::Splats, nullptr},
      {"cameras, edges, materials", fixtures::CamerasEdgesMaterials,
       "vertex flags; element camera, edge, material"},
      {"textured mesh", fixtures::TexturedMesh, "face red, green, blue, material_index"},
  };
  ScratchDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    const std::string out = dir.Path("out.obj");
    OstrelRun run = RunOstrel({"-q", "--obj", out, dir.Write("in.ply", c.bytes(PlyEncoding::LittleEndian))});
    EXPECT_EQ(run.status, 0);
    std::string expected = c.line ? std::string("ostrel: ") + out + ": not written: " + c.line + "\n" : "";
    if (!c.line) {
      // Every splat property but the position and the normal.
      expected = "ostrel: " + out + ": not written: vertex f_dc_0, f_dc_1, f_dc_2";
      // Adds f_rest_0 to f_rest_44, in the order the line must name them.
      for (int i = 0; i < 45; ++i) expected += ", f_rest_" + std::to_string(i);
      expected += ", opacity, scale_0, scale_1, scale_2, rot_0, rot_1, rot_2, rot_3\n";
    }
    EXPECT_EQ(run.err, expected);
  }
}

TEST(OstrelObjTexture, FaceTexCoordsAndTheTextureFileBecomeVtAndAMaterialLibrary) {
  ScratchDir dir;
  for (PlyEncoding encoding : {PlyEncoding::Ascii, PlyEncoding::BigEndian}) {
    SCOPED_TRACE(EncodingName(encoding));
    // The OBJ gets a directory of its own, so the library is shown to land beside the OBJ and not
    // beside the input.
    const std::string out = dir.MakeDirectory("out") + "/model.obj";
    ASSERT_EQ(RunOstrel({"-q", "--obj", out, dir.Write("in.ply", fixtures::TexturedMesh(encoding))}).status,
              0);
    const std::string obj = ReadFileText(out);
    // The two expected lines are 17 and 7 characters long, hence 24. The library is named without
    // its directory, relative to the OBJ.
    EXPECT_EQ(obj.substr(0, 24), "mtllib model.mtl\no main\n");
    EXPECT_NE(obj.find("vt 0 0.125\nvt 0.25 0.375\nvt 0.5 0.625\nvt 0.125 0.25\n"), std::string::npos) << obj;
    // Every corner has its own vt entry: four triangles of three corners use 1 to 12 in turn.
    // Vertex 5, shared by all four faces, therefore appears with 3, 6, 9 and 12.
    EXPECT_NE(obj.find("usemtl texture\nf 1/1 2/2 5/3\nf 2/4 3/5 5/6\nf 3/7 4/8 5/9\nf 4/10 1/11 5/12\n"),
              std::string::npos)
        << obj;
    EXPECT_EQ(ReadFileText(dir.Path("out/model.mtl")),
              "newmtl texture\nKa 1 1 1\nKd 1 1 1\nKs 0 0 0\nmap_Kd mesh_texture.png\n");
  }
}

TEST(OstrelObjTexture, TheMaterialLibraryNeverReplacesAnInput) {
  // The input is named as the library would be: the OBJ is written without it.
  ScratchDir dir;
  const std::string in = dir.Write("model.mtl", fixtures::TexturedMesh(PlyEncoding::Ascii));
  const std::string before = ReadFileText(in);
  const std::string out = dir.Path("model.obj");
  OstrelRun run = RunOstrel({"-q", "--obj", out, in});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(ReadFileText(in), before);
  // Only the first line of standard error is compared; what follows it is not checked here.
  EXPECT_EQ(run.err.substr(0, run.err.find('\n')), "ostrel: " + out +
                                                       ": the material library is not written: '" + in +
                                                       "' would overwrite the input FILE '" + in + "'");
  EXPECT_EQ(ReadFileText(out).find("mtllib"), std::string::npos);
}

// A run of points 2 m long across a UTM scan, x about 5e5 and y about 4.1e6,
// 50,000 distinct y values; as floats y would take 9.
std::string UtmLine(const char* type) {
  PlyWriter ply(PlyEncoding::LittleEndian);
  const int n = 50000;
  ply.Declare("element vertex " + std::to_string(n));
  for (const char* axis : {"x", "y", "z"}) ply.Declare(std::string("property ") + type + " " + axis);
  // Neighbouring points differ by 0.00004 in x and y alike, so the run is a straight diagonal.
  // Near 4.1e6 floats lie 0.25 apart, so 2 m of y falls on 9 values, while x near 5e5 keeps steps
  // of 0.03125; that mismatch makes the stairs.
  for (int i = 0; i < n; ++i)
    ply.Put(type, 512345.0 + i * 0.00004).Put(type, 4100000.0 + i * 0.00004).Put(type, 100.0);
  return ply.Bytes();
}

double MostOffTheLine(const std::string& png) {
  const PngImage image = ReadPng(png);
  EXPECT_TRUE(image.read) << image.error;
  // Takes the corner pixel as background and counts every pixel of another colour as part of the
  // line, so the line must not reach that corner.
  const std::vector<int> background = image.At(0, 0);
  const LineFit fit = FitLine(std::int32_t(image.width), std::int32_t(image.height),
                              [&](std::int32_t x, std::int32_t y) { return image.At(x, y) != background; });
  // Guards the measure: a picture with hardly anything drawn could fit a line well and pass for a
  // straight one.
  EXPECT_GT(fit.columns, 100u);
  return fit.mostOff;
}

TEST(OstrelPngDoubles, AUtmScanIsDrawnWithoutStairSteps) {
  ScratchDir dir;
  const std::string png = dir.Path("scan.png");
  for (const char* type : {"double", "float"}) {
    SCOPED_TRACE(type);
    const std::string in = dir.Write("scan.ply", UtmLine(type));
    // Both passes use the same file names, so a failed run has to stop the test here or the
    // earlier picture would be measured again.
    ASSERT_EQ(RunOstrel({"-q", "--png", png, "--size", "400x400", "--view", "0,0", in}).status, 0);
    const double off = MostOffTheLine(png);
    if (std::string(type) == "double")
      EXPECT_LT(off, 1.5);
    else
      EXPECT_GT(off, 4) << "floats should show the steps this test looks for";
  }
}

TEST(OstrelFaceColours, ThePictureAndThePageTakeEachFacesColour) {
  ScratchDir dir;
  PlyWriter ply(PlyEncoding::Ascii);
  ply.Declare("element vertex 6")
      .Declare("property float x")
      .Declare("property float y")
      .Declare("property float z");
  ply.Declare("element face 2").Declare("property list uchar int vertex_indices");
  ply.Declare("property uchar red").Declare("property uchar green").Declare("property uchar blue");
  // The first triangle lies wholly at negative x and the second at positive x, with a gap from
  // -0.1 to 0.1, so neither colour should cross the middle.
  ply.Raw("-1 -0.5 0\n-0.1 -0.5 0\n-0.5 0.5 0\n0.1 -0.5 0\n1 -0.5 0\n0.5 0.5 0\n");
  ply.Raw("3 0 1 2 255 0 0\n3 3 4 5 0 0 255\n");
  const std::string in = dir.Write("faces.ply", ply.Bytes());
  const std::string png = dir.Path("faces.png"), html = dir.Path("faces.html");
  ASSERT_EQ(RunOstrel({"-q", "--png", png, "--size", "200x150", "--view", "0,0", "--html", html, in}).status,
            0);
  const PngImage image = ReadPng(png);
  ASSERT_TRUE(image.read);
  // The left half red, the right half blue.
  int red = 0, blue = 0;
  for (std::uint32_t y = 0; y < image.height; ++y)
    for (std::uint32_t x = 0; x < image.width; ++x) {
      const std::vector<int> c = image.At(x, y);
      // Tests for a dominant channel, since shading may change the brightness: (200, 0, 30) is red
      // as 200 > 100, while grey (128, 128, 128) is neither colour. A pixel in the wrong half
      // takes off 1000, which outweighs many right ones.
      if (c[0] > 2 * c[2] + 40) red += x < image.width / 2 ? 1 : -1000;
      if (c[2] > 2 * c[0] + 40) blue += x >= image.width / 2 ? 1 : -1000;
    }
  EXPECT_GT(red, 500);
  EXPECT_GT(blue, 500);
  const std::string page = ReadFileText(html);
  EXPECT_NE(page.find("\"faceColours\": {\"block\": "), std::string::npos);
  EXPECT_NE(page.find("colours per face"), std::string::npos);
}

}  // namespace
