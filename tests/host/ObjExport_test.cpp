// Tests - ostrel --obj: the object "main" written as Wavefront OBJ and read back by the test.
#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RunOstrel.h"
#include "SampleEcho.h"
#include "support/PlyWriter.h"

namespace {

using Point = std::array<float, 3>;
using Face = std::vector<int>;  // 0-based vertex numbers

struct ObjMesh {
  std::vector<Point> points;
  std::vector<std::string> words;  // every coordinate as written, three per point
  std::vector<Point> colours;      // "v x y z r g b": one per point, when any
  std::vector<Point> normals;      // "vn" lines
  std::vector<std::array<float, 2>> texCoords;  // "vt" lines
  std::vector<Face> faces;
};

// Reads `count` numbers of the line into `values`; fails on a word that is
// not a number.
testing::AssertionResult ReadNumbers(std::istringstream& words, float* values, int count,
                                     const std::string& line) {
  std::string word;
  for (int i = 0; i < count; ++i) {
    if (!(words >> word)) return testing::AssertionFailure() << "short line: " << line;
    char* end = nullptr;
    values[i] = std::strtof(word.c_str(), &end);
    if (*end) return testing::AssertionFailure() << "not a number: " << word << " in " << line;
  }
  return testing::AssertionSuccess();
}

// Reads the OBJ the host writes: "o main", then "v x y z" lines (with
// "r g b" behind them when the object has colours), "vt u v" and
// "vn x y z" lines, and "f i j k ..." lines with 1-based indices, each
// corner naming its point, texture coordinate and normal by the vertex's own
// number ("i", "i/i", "i//i", "i/i/i"). Any other line fails.
testing::AssertionResult ParseObj(const std::string& text, ObjMesh& mesh) {
  std::istringstream lines(text);
  std::string line;
  if (!std::getline(lines, line) || line != "o main")
    return testing::AssertionFailure() << "first line is not \"o main\": " << line;
  if (text.empty() || text.back() != '\n') return testing::AssertionFailure() << "last line has no line feed";
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string tag, word;
    words >> tag;
    if (tag == "v") {
      Point point;
      for (float& coordinate : point) {
        if (!(words >> word)) return testing::AssertionFailure() << "short vertex line: " << line;
        char* end = nullptr;
        coordinate = std::strtof(word.c_str(), &end);
        if (*end) return testing::AssertionFailure() << "not a number: " << word << " in " << line;
        mesh.words.push_back(word);
      }
      mesh.points.push_back(point);
      if (words >> word) {
        Point colour;
        colour[0] = std::strtof(word.c_str(), nullptr);
        testing::AssertionResult read = ReadNumbers(words, &colour[1], 2, line);
        if (!read) return read;
        mesh.colours.push_back(colour);
      }
      if (words >> word) return testing::AssertionFailure() << "long vertex line: " << line;
    } else if (tag == "vn" || tag == "vt") {
      float values[3];
      const int count = tag == "vn" ? 3 : 2;
      testing::AssertionResult read = ReadNumbers(words, values, count, line);
      if (!read) return read;
      if (words >> word) return testing::AssertionFailure() << "long line: " << line;
      if (tag == "vn")
        mesh.normals.push_back({values[0], values[1], values[2]});
      else
        mesh.texCoords.push_back({values[0], values[1]});
    } else if (tag == "f") {
      Face face;
      while (words >> word) {
        char* end = nullptr;
        long index = std::strtol(word.c_str(), &end, 10);
        if (index < 1) return testing::AssertionFailure() << "not a 1-based index: " << word;
        // The texture coordinate and the normal are the point's own.
        const std::string n = std::to_string(index), rest = end;
        if (!rest.empty() && rest != "/" + n && rest != "//" + n && rest != "/" + n + "/" + n)
          return testing::AssertionFailure() << "not a corner of the vertex's own: " << word;
        face.push_back(int(index - 1));
      }
      if (face.empty()) return testing::AssertionFailure() << "face without vertices: " << line;
      mesh.faces.push_back(face);
    } else {
      return testing::AssertionFailure() << "unexpected line: " << line;
    }
  }
  return testing::AssertionSuccess();
}

struct SampleCase {
  const char* file;
  std::vector<Point> points;
  std::vector<Face> faces;
  std::vector<Point> colours = {}, normals = {};
};

const std::vector<Point> cubePoints = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                       {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
const std::vector<Face> cubeFaces = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                     {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};

void PrintTo(const SampleCase& c, std::ostream* os) { *os << c.file; }

class OstrelObjSample : public testing::TestWithParam<SampleCase> {};

TEST_P(OstrelObjSample, ReadsBackToTheSamplesPointsAndFaces) {
  const SampleCase& c = GetParam();
  ScratchDir dir;
  // Written over a longer file: what was there before must not survive.
  std::string out = dir.Write("sample model.obj", std::string(4096, '#') + "\nv 9 9 9\n");

  OstrelRun run = RunOstrel({"--obj", out, Example(c.file)});
  // The pyramid's face flags and edges are more than OBJ holds.
  EXPECT_EQ(run.err, c.file == std::string("pyramid.ply") ? "ostrel: " + out + ": not written: face flags; element edge\n" : "");
  EXPECT_EQ(run.status, 0);
  // The OBJ goes to its file only: standard output is the plain read's.
  EXPECT_EQ(run.out, RunOstrel({Example(c.file)}).out);

  ObjMesh mesh;
  ASSERT_TRUE(ParseObj(ReadFileText(out), mesh));
  EXPECT_EQ(mesh.points, c.points);
  EXPECT_EQ(mesh.faces, c.faces);
  EXPECT_EQ(mesh.colours, c.colours);
  EXPECT_EQ(mesh.normals, c.normals);
  EXPECT_TRUE(mesh.texCoords.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Examples, OstrelObjSample,
    testing::Values(SampleCase{"cube.ply", cubePoints, cubeFaces},
                    SampleCase{"cube_be.ply", cubePoints, cubeFaces},
                    SampleCase{"cube_le.ply", cubePoints, cubeFaces},
                    SampleCase{"pyramid.ply",
                               {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}, {0, 0, 1.5f}},
                               {{0, 3, 2, 1}, {0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}},
                               {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {1, 1, 1}},
                               {{-0.57735f, -0.57735f, -0.57735f},
                                {0.57735f, -0.57735f, -0.57735f},
                                {0.57735f, 0.57735f, -0.57735f},
                                {-0.57735f, 0.57735f, -0.57735f},
                                {0, 0, 1}}}),
    [](const testing::TestParamInfo<SampleCase>& info) {
      std::string name = info.param.file;
      return name.substr(0, name.find('.'));
    });

float FromBits(std::uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

std::uint32_t Bits(float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// The fewest significant digits %g needs for the float to read back to itself.
int ShortestDigits(float value) {
  char text[64];
  for (int digits = 1;; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, double(value));
    if (std::strtof(text, nullptr) == value) return digits;
  }
}

// The significant digits of a decimal word: its mantissa without sign, point,
// leading zeros or trailing zeros.
int SignificantDigits(const std::string& word) {
  std::string digits;
  for (char ch : word.substr(0, word.find_first_of("eE")))
    if (ch >= '0' && ch <= '9') digits += ch;
  std::string::size_type first = digits.find_first_not_of('0');
  if (first == std::string::npos) return 0;
  return int(digits.find_last_not_of('0') - first + 1);
}

class OstrelObjFloats : public testing::TestWithParam<PlyEncoding> {};

TEST_P(OstrelObjFloats, CoordinatesReadBackBitForBitInTheShortestText) {
  const std::vector<float> values = {
      0.1f,
      1.0f / 3,
      2.0f / 3,
      FromBits(0x3df7b5a2),  // 0.120951906: nine digits and no fewer
      FromBits(0x47e1a38b),  // 115527.086
      FromBits(0xc2ce6f44),  // -103.217316
      16777216.0f,           // 2^24, and the float after it: 2^24 + 1 has none
      16777218.0f,
      1.00000012f,  // one step above 1
      -0.0f,
      0.0f,
      FLT_MIN,
      FLT_TRUE_MIN,  // the smallest denormal
      -FLT_TRUE_MIN,
      FromBits(0x007fffff),  // the largest denormal
      FLT_MAX,
      -FLT_MAX,
      1e-10f,
      HUGE_VALF,
      -HUGE_VALF,
      std::nanf(""),
  };
  PlyWriter writer(GetParam());
  writer.Declare("element vertex " + std::to_string((values.size() + 2) / 3))
      .Declare("property float x")
      .Declare("property float y")
      .Declare("property float z");
  std::vector<float> padded = values;
  padded.resize((values.size() + 2) / 3 * 3, 0.0f);
  for (std::size_t i = 0; i < padded.size(); ++i) {
    writer.Put("float", padded[i]);
    if (i % 3 == 2) writer.EndLine();
  }

  ScratchDir dir;
  std::string out = dir.Path("floats.obj");
  OstrelRun run = RunOstrel({"-q", "--obj", out, dir.Write("floats.ply", writer.Bytes())});
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  ASSERT_EQ(run.status, 0);

  ObjMesh mesh;
  ASSERT_TRUE(ParseObj(ReadFileText(out), mesh));
  ASSERT_EQ(mesh.points.size() * 3, padded.size());
  for (std::size_t i = 0; i < padded.size(); ++i) {
    float expected = padded[i];
    float read = mesh.points[i / 3][i % 3];
    const std::string& word = mesh.words[i];
    SCOPED_TRACE("coordinate " + std::to_string(i) + " written as " + word);
    if (std::isnan(expected)) {
      // The text of a NaN keeps no payload.
      EXPECT_TRUE(std::isnan(read));
      continue;
    }
    EXPECT_EQ(Bits(read), Bits(expected));
    if (std::isfinite(expected) && expected != 0) {
      EXPECT_EQ(SignificantDigits(word), ShortestDigits(expected));
    }
  }
}

PLY_ALL_ENCODINGS(OstrelObjFloats);

// Real files from assimp-testmodels: a face list named "vertex_index", and
// normals, texture coordinates and colours that reach the OBJ for every
// vertex.
TEST(OstrelObj, AssimpTestModelsKeepTheirFacesAndAttributes) {
  const struct {
    const char* file;
    std::size_t faces;
    bool normals, texCoords, colours;
  } cases[] = {
      {"cube.ply", 6, false, false, false},  {"Wuson.ply", 3732, true, true, false},
      {"cube_uv.ply", 6, true, true, false}, {"float-color.ply", 1, false, false, true},
      {"points.ply", 0, true, false, true},  {"pond.0.ply", 0, true, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string model = std::string(ASSIMP_MODELS_DIR) + "/PLY/" + c.file;
    if (!FileExists(model)) GTEST_SKIP() << "no " << model << " (Debian: assimp-testmodels)";
    ScratchDir dir;
    const std::string out = dir.Path("model.obj");
    const OstrelRun run = RunOstrel({"-q", "--obj", out, model});
    // pond.0.ply ends three vertices short of its count.
    EXPECT_EQ(run.status, std::string(c.file) == "pond.0.ply" ? 3 : 0) << run.err;
    ObjMesh mesh;
    ASSERT_TRUE(ParseObj(ReadFileText(out), mesh));
    ASSERT_FALSE(mesh.points.empty());
    EXPECT_EQ(mesh.faces.size(), c.faces);
    EXPECT_EQ(mesh.normals.size(), c.normals ? mesh.points.size() : 0);
    EXPECT_EQ(mesh.texCoords.size(), c.texCoords ? mesh.points.size() : 0);
    EXPECT_EQ(mesh.colours.size(), c.colours ? mesh.points.size() : 0);
  }
}

TEST(OstrelObj, FacesOutsideTheObjectAreLeftOutAndCountedOnce) {
  ScratchDir dir;
  std::string file = dir.Write("holes.ply",
                               "ply\n"
                               "format ascii 1.0\n"
                               "element vertex 3\n"
                               "property float x\n"
                               "property float y\n"
                               "property float z\n"
                               "element face 7\n"
                               "property list uchar int vertex_indices\n"
                               "end_header\n"
                               "0 0 0\n"
                               "1 0 0\n"
                               "0 1 0\n"
                               "3 0 1 2\n"
                               "0\n"
                               "3 0 1 3\n"
                               "3 -1 0 1\n"
                               "4 2 1 0 2147483647\n"
                               "3 2 1 0\n"
                               "4 0 1 2 -2147483648\n");
  std::string out = dir.Path("holes.obj");
  OstrelRun run = RunOstrel({"--quiet", "--obj", out, file});
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "ostrel: " + out +
                         ": 5 faces left out: OBJ cannot hold faces without vertices or with a vertex the object "
                         "does not have\n");
  EXPECT_EQ(run.status, 0);

  ObjMesh mesh;
  ASSERT_TRUE(ParseObj(ReadFileText(out), mesh));
  EXPECT_EQ(mesh.points, (std::vector<Point>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
  EXPECT_EQ(mesh.faces, (std::vector<Face>{{0, 1, 2}, {2, 1, 0}}));
}

TEST(OstrelObj, ObjectWithoutPointsIsJustItsName) {
  struct Case {
    const char* name;
    std::string file;
    const char* err;  // after "ostrel: OUT: "
  };
  const std::string header = "ply\nformat ascii 1.0\n";
  const Case cases[] = {
      {"no elements", header + "end_header\n", ""},
      // A single face left out is still counted.
      {"faces only", header + "element face 1\nproperty list uchar int vertex_indices\nend_header\n3 0 1 2\n",
       "1 face left out: OBJ cannot hold faces without vertices or with a vertex the object does not have\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    std::string out = dir.Path("empty.obj");
    OstrelRun run = RunOstrel({"-q", "--obj", out, dir.Write("empty.ply", c.file)});
    EXPECT_EQ(run.err, *c.err ? "ostrel: " + out + ": " + c.err : "");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(ReadFileText(out), "o main\n");
  }
}

// An OBJ that cannot be made. "$DIR" stands for the test's scratch directory,
// "$EX" for examples/.
struct ObjFailure {
  const char* name;
  std::vector<std::string> args;
  bool echoed;  // the input was read, so its echo is on standard output
  std::string err;
};

void PrintTo(const ObjFailure& c, std::ostream* os) { *os << c.name; }

class OstrelObjFailure : public testing::TestWithParam<ObjFailure> {};

TEST_P(OstrelObjFailure, IsReportedWithExitOne) {
  const ObjFailure& c = GetParam();
  ScratchDir dir;
  dir.Write("notes.txt", "not a model\n");
  // A directory OUT names the OBJ after the input: the case below finds a directory in the way.
  dir.MakeDirectory("cube.obj");
  auto fill = [&](const std::string& text) {
    return Substitute(text, {{"$DIR", dir.Root()}, {"$EX", PLY_EXAMPLES_DIR}});
  };
  std::vector<std::string> args;
  for (const std::string& arg : c.args) args.push_back(fill(arg));
  if (std::find(args.begin(), args.end(), "/dev/full") != args.end() && !FileExists("/dev/full"))
    GTEST_SKIP() << "no /dev/full here";

  OstrelRun run = RunOstrel(args);
  EXPECT_EQ(run.out, c.echoed ? CubeEcho("ascii", "cube.ply") : "");
  EXPECT_EQ(run.err, fill(c.err));
  EXPECT_EQ(run.status, 1);
  // A file that is not read leaves no OBJ behind.
  EXPECT_FALSE(FileExists(dir.Path("out.obj")));
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, OstrelObjFailure,
    testing::Values(
        ObjFailure{"InputNotPly", {"--obj", "$DIR/out.obj", "$DIR/notes.txt"}, false,
                   "ostrel: $DIR/notes.txt: not a PLY file\n"},
        ObjFailure{"InputMissing", {"--obj", "$DIR/out.obj", "$DIR/missing.ply"}, false,
                   "ostrel: $DIR/missing.ply: No such file or directory\n"},
        // Outputs that cannot be created are found before the input is read.
        ObjFailure{"OutputInMissingDirectory", {"--obj", "$DIR/nowhere/out.obj", "$EX/cube.ply"}, false,
                   "ostrel: $DIR/nowhere/out.obj: No such file or directory\n"},
        ObjFailure{"OutputIsDirectory", {"--obj", "$DIR", "$EX/cube.ply"}, false,
                   "ostrel: $DIR/cube.obj: Is a directory\n"},
        ObjFailure{"OutputDeviceFull", {"--obj", "/dev/full", "$EX/cube.ply"}, true,
                   "ostrel: /dev/full: No space left on device\n"}),
    [](const testing::TestParamInfo<ObjFailure>& info) { return std::string(info.param.name); });

}  // namespace
