// Tests - ostrel --ply: written files read back by ostrel and by Assimp, odd content kept, failures and
// usage.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "AssimpMesh.h"
#include "RunOstrel.h"
#include "SampleEcho.h"
#include "support/PlyWriter.h"

namespace {

// How far Assimp's reading of ASCII floats lands from the float written, in
// steps of the float grid: one for ordinary numbers, up to four for the
// denormals in pond.0.ply (its decimal scanning is not correctly rounded).
constexpr std::uint32_t kAssimpAsciiSteps = 4;

// The PLY files in a directory and the directories below it, sorted; empty
// when it does not exist.
std::vector<std::string> PlyFilesUnder(const std::string& directory) {
  std::vector<std::string> files;
  std::error_code error;
  for (std::filesystem::recursive_directory_iterator it(directory, error), end; !error && it != end;
       it.increment(error))
    if (it->is_regular_file() && it->path().extension() == ".ply") files.push_back(it->path().string());
  std::sort(files.begin(), files.end());
  return files;
}

// Skips the test when assimp-testmodels is not installed; its PLY files
// otherwise.
#define ASSIMP_TEST_MODELS(files)                                          \
  const std::vector<std::string> files = PlyFilesUnder(ASSIMP_MODELS_DIR); \
  if (files.empty())                                                       \
  GTEST_SKIP() << "no PLY files in " ASSIMP_MODELS_DIR                     \
                  " (Debian: assimp-testmodels), so "                      \
                  "those models are not exported"

// The line ostrel writes about a file cut short, taken out of its standard
// error.
std::string WithoutCutShortLine(const std::string& err, const std::string& file) {
  const std::string start = "ostrel: " + file + ": input ends in element ";
  const std::string::size_type at = err.find(start);
  return at == std::string::npos ? err : err.substr(0, at) + err.substr(err.find('\n', at) + 1);
}

// Writes `model` with --ply in the encoding, beside --obj, then reads the
// PLY file back: its OBJ is byte for byte the original's, it reads in full,
// and written again in the same encoding it is byte for byte itself.
void ExpectRoundTrip(const std::string& model, PlyEncoding encoding) {
  SCOPED_TRACE(model);
  ScratchDir dir;
  const std::string objBefore = dir.Path("before.obj"), ply = dir.Path("written.ply");
  const std::string objAfter = dir.Path("after.obj"), again = dir.Path("again.ply");
  OstrelRun written =
      RunOstrel({"-q", "--obj", objBefore, "--ply", ply, "--encoding", EncodingName(encoding), model});
  if (written.status == 1) {
    // A file ostrel cannot read makes no PLY file.
    EXPECT_FALSE(FileExists(ply)) << written.err;
    return;
  }
  EXPECT_EQ(written.out, "");

  OstrelRun reread = RunOstrel({"-q", "--obj", objAfter, ply});
  EXPECT_EQ(reread.status, 0);
  // What the OBJ leaves out of the original it leaves out of the copy.
  EXPECT_EQ(reread.err, Substitute(WithoutCutShortLine(written.err, model), {{objBefore, objAfter}}));
  EXPECT_TRUE(ReadFileText(objAfter) == ReadFileText(objBefore)) << "the OBJ of the written file differs";

  OstrelRun rewritten = RunOstrel({"-q", "--ply", again, "--encoding", EncodingName(encoding), ply});
  EXPECT_EQ(rewritten.status, 0);
  EXPECT_TRUE(ReadFileText(again) == ReadFileText(ply)) << "the PLY file written again differs";
}

class OstrelPlyRoundTrip : public testing::TestWithParam<PlyEncoding> {};

TEST_P(OstrelPlyRoundTrip, BundledSamplesReadBackToTheSameObj) {
  const std::vector<std::string> samples = PlyFilesUnder(PLY_EXAMPLES_DIR);
  ASSERT_FALSE(samples.empty());
  for (const std::string& sample : samples) ExpectRoundTrip(sample, GetParam());
}

TEST_P(OstrelPlyRoundTrip, AssimpTestModelsReadBackToTheSameObj) {
  ASSIMP_TEST_MODELS(models);
  for (const std::string& model : models) ExpectRoundTrip(model, GetParam());
}

// The numbers of an OBJ file ostrel wrote, line kind by line kind, and its
// faces by vertex number from 0.
struct ObjArrays {
  std::vector<float> points, colours, texCoords, normals;
  std::vector<std::vector<std::uint32_t>> faces;
};

ObjArrays ReadObjArrays(const std::string& text) {
  ObjArrays obj;
  std::istringstream lines(text);
  std::string line, tag, word;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    words >> tag;
    if (tag == "f") {
      obj.faces.emplace_back();
      while (words >> word) obj.faces.back().push_back(std::uint32_t(std::stoul(word) - 1));
      continue;
    }
    std::vector<float>* into = tag == "v"    ? &obj.points
                               : tag == "vt" ? &obj.texCoords
                               : tag == "vn" ? &obj.normals
                                             : nullptr;
    for (int n = 0; into && words >> word; ++n) {
      // "v x y z r g b": the colour follows the point.
      if (n == 3) into = &obj.colours;
      into->push_back(std::strtof(word.c_str(), nullptr));
    }
  }
  return obj;
}

// Assimp, reading the written file, finds the object ostrel read: the same
// points, attributes and faces.
void ExpectAssimpReadsWhatOstrelRead(const std::string& model, PlyEncoding encoding) {
  SCOPED_TRACE(model);
  ScratchDir dir;
  const std::string obj = dir.Path("object.obj"), ply = dir.Path("written.ply");
  OstrelRun run = RunOstrel({"-q", "--obj", obj, "--ply", ply, "--encoding", EncodingName(encoding), model});
  if (run.status == 1) return;
  const ObjArrays object = ReadObjArrays(ReadFileText(obj));
  const AssimpMesh copy = ReadWithAssimp(ply);
  ASSERT_EQ(copy.error, "");
  // From ASCII Assimp lands near the float written, and it reads "-nan" as
  // a NaN without sign; the OBJ's text keeps no NaN payload.
  const std::uint32_t ulps = encoding == PlyEncoding::Ascii ? kAssimpAsciiSteps : 0;
  EXPECT_TRUE(SameFloats(copy.points, object.points, ulps, false));
  EXPECT_TRUE(SameFloats(copy.normals, object.normals, ulps, false));
  EXPECT_TRUE(SameFloats(copy.texCoords, object.texCoords, ulps, false));
  std::vector<float> rgb;
  for (std::size_t i = 0; i < copy.colours.size(); ++i)
    if (i % 4 != 3) rgb.push_back(copy.colours[i]);
  // The copy keeps the file's own names: Assimp takes no colours named
  // diffuse_red, say, from it, as from the file.
  if (!copy.colours.empty() || ReadFileText(ply).find(" red\n") != std::string::npos) {
    EXPECT_TRUE(SameFloats(rgb, object.colours, ulps, false));
  }
  // The OBJ holds every face unless it says it left some out.
  if (run.err.find(" left out: ") == std::string::npos) {
    EXPECT_TRUE(copy.faces == object.faces)
        << copy.faces.size() << " faces, expected " << object.faces.size();
  }
}

TEST_P(OstrelPlyRoundTrip, AssimpReadsTheSamplesCopiesAsOstrelReadTheOriginals) {
  SKIP_WITHOUT_ASSIMP();
  for (const std::string& sample : PlyFilesUnder(PLY_EXAMPLES_DIR))
    ExpectAssimpReadsWhatOstrelRead(sample, GetParam());
}

TEST_P(OstrelPlyRoundTrip, AssimpReadsTheTestModelsCopiesAsOstrelReadTheOriginals) {
  SKIP_WITHOUT_ASSIMP();
  ASSIMP_TEST_MODELS(models);
  for (const std::string& model : models) ExpectAssimpReadsWhatOstrelRead(model, GetParam());
}

PLY_ALL_ENCODINGS(OstrelPlyRoundTrip);

float FromBits(std::uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// A NaN with a payload and a negative NaN; binary files keep their bits,
// ASCII ones the sign only.
constexpr std::uint32_t kPayloadNan = 0x7fc12345;
constexpr std::uint32_t kNegativeNan = 0xffc00000;
constexpr std::int32_t kManyCorners = 70000;

const std::vector<float>& OddPoints() {
  static const std::vector<float> points = {
      FromBits(kPayloadNan),
      FromBits(kNegativeNan),
      HUGE_VALF,
      -HUGE_VALF,
      -0.0f,
      FLT_TRUE_MIN,
      0.1f,
      FLT_MAX,
      -1e-30f,
      1,
      2,
      3,
  };
  return points;
}

// Faces the OBJ cannot hold but the PLY file keeps: no corners, indices
// past the points or negative, and one of more corners than a ushort counts.
const std::vector<std::vector<std::int32_t>>& OddFaces() {
  static const std::vector<std::vector<std::int32_t>> faces = [] {
    std::vector<std::vector<std::int32_t>> list = {
        {0, 1, 2}, {}, {0, 1, 4}, {-1, 2, 2147483647}, {-2147483647 - 1, 0, 1, 2}, {}};
    for (std::int32_t i = 0; i < kManyCorners; ++i) list.back().push_back(i % 4);
    return list;
  }();
  return faces;
}

// The odd object laid out as ostrel writes it, so that a binary copy in the
// same encoding is the file itself.
std::string OddFile(PlyEncoding encoding) {
  PlyWriter ply(encoding);
  ply.Declare("element vertex 4").Declare("property float x").Declare("property float y");
  ply.Declare("property float z").Declare("element face " + std::to_string(OddFaces().size()));
  ply.Declare("property list uint int vertex_indices");
  const std::vector<float>& points = OddPoints();
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (encoding == PlyEncoding::Ascii && std::isnan(points[i]))
      ply.Raw(std::signbit(points[i]) ? "-nan " : "nan ");
    else
      ply.Put("float", points[i]);
    if (i % 3 == 2) ply.EndLine();
  }
  for (const auto& face : OddFaces()) {
    ply.Put("uint", double(face.size()));
    for (std::int32_t index : face) ply.Put("int", index);
    ply.EndLine();
  }
  return ply.Bytes();
}

// The odd object in ASCII as ostrel writes it: shortest floats, a NaN as
// "nan" or "-nan".
std::string OddAscii() {
  std::string text =
      "ply\nformat ascii 1.0\nelement vertex 4\nproperty float x\nproperty float y\nproperty float z\n"
      "element face 6\nproperty list uint int vertex_indices\nend_header\n"
      "nan -nan inf\n-inf -0 1e-45\n0.1 3.4028235e+38 -1e-30\n1 2 3\n"
      "3 0 1 2\n0\n3 0 1 4\n3 -1 2 2147483647\n4 -2147483648 0 1 2\n70000";
  for (std::int32_t i = 0; i < kManyCorners; ++i) text += " " + std::to_string(i % 4);
  return text + "\n";
}

// The first float of the body.
std::uint32_t FirstValueBits(const std::string& ply, bool bigEndian) {
  const std::size_t body = ply.find("end_header\n") + 11;
  if (ply.size() < body + 4) return 0;
  std::uint32_t bits = 0;
  for (int i = 0; i < 4; ++i) {
    const std::uint32_t byte = static_cast<unsigned char>(ply[body + std::size_t(i)]);
    bits |= byte << (8 * (bigEndian ? 3 - i : i));
  }
  return bits;
}

class OstrelPlyOddContent : public testing::TestWithParam<PlyEncoding> {};

TEST_P(OstrelPlyOddContent, EveryFaceAndIndexIsKeptAsStoredInEachEncoding) {
  const PlyEncoding input = GetParam();
  ScratchDir dir;
  const std::string original = dir.Write("odd.ply", OddFile(input));
  const std::string objBefore = dir.Path("before.obj");
  ASSERT_EQ(RunOstrel({"-q", "--obj", objBefore, original}).status, 0);

  for (PlyEncoding output : {PlyEncoding::Ascii, PlyEncoding::BigEndian, PlyEncoding::LittleEndian}) {
    SCOPED_TRACE(std::string("written as ") + EncodingName(output));
    const std::string ply = dir.Path("copy.ply"), ascii = dir.Path("copy-ascii.ply"),
                      obj = dir.Path("after.obj");
    OstrelRun run = RunOstrel({"-q", "--ply", ply, "--encoding", EncodingName(output), original});
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
    const std::string written = ReadFileText(ply);
    if (output == input && output != PlyEncoding::Ascii) {
      EXPECT_TRUE(written == OddFile(input)) << "not the file itself";
    }
    if (output != PlyEncoding::Ascii) {
      // A NaN keeps its payload through binary files only; through ASCII
      // it is the default quiet NaN.
      EXPECT_EQ(FirstValueBits(written, output == PlyEncoding::BigEndian),
                input == PlyEncoding::Ascii ? 0x7fc00000u : kPayloadNan);
    }

    ASSERT_EQ(RunOstrel({"-q", "--ply", ascii, "--encoding", "ascii", ply}).status, 0);
    EXPECT_TRUE(ReadFileText(ascii) == OddAscii()) << ReadFileText(ascii).substr(0, 400);
    ASSERT_EQ(RunOstrel({"-q", "--obj", obj, ply}).status, 0);
    EXPECT_TRUE(ReadFileText(obj) == ReadFileText(objBefore)) << ReadFileText(obj);
  }
}

// Properties the scene passes over, other types, an element it does not
// read, comments and bytes past the data: the copy holds all of the file
// but what follows its data.
TEST_P(OstrelPlyOddContent, CopyOfAnUntidyFileIsTheFileWithoutWhatFollowsItsData) {
  PlyWriter ply(GetParam());
  ply.Declare("comment made by hand").Declare("obj_info untidy");
  ply.Declare("element vertex 2").Declare("property double z").Declare("property uchar flags");
  ply.Declare("property float y").Declare("property short x");
  ply.Declare("element edge 1").Declare("property int vertex1").Declare("property int vertex2");
  ply.Declare("element face 2")
      .Declare("property uchar mark")
      .Declare("property list ushort uint vertex_indices");
  ply.Declare("property list uchar float texcoord");
  ply.Put("double", 0.25).Put("uchar", 9).Put("float", -1.5).Put("short", 7).EndLine();
  ply.Put("double", 1.0 / 3).Put("uchar", 9).Put("float", 2).Put("short", -3).EndLine();
  ply.Put("int", 0).Put("int", 1).EndLine();
  ply.Put("uchar", 1).Put("ushort", 3).Put("uint", 0).Put("uint", 1).Put("uint", 1).Put("uchar", 0).EndLine();
  ply.Put("uchar", 2).Put("ushort", 1).Put("uint", 5).Put("uchar", 1).Put("float", 0.5).EndLine();
  ply.Raw("trailing bytes\n");

  ScratchDir dir;
  const std::string copy = dir.Path("plain.ply");
  OstrelRun run =
      RunOstrel({"-q", "--ply", copy, "--encoding", "ascii", dir.Write("untidy.ply", ply.Bytes())});
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(ReadFileText(copy),
            "ply\nformat ascii 1.0\ncomment made by hand\nobj_info untidy\nelement vertex 2\nproperty double z\n"
            "property uchar flags\nproperty float y\nproperty short x\nelement edge 1\nproperty int vertex1\n"
            "property int vertex2\nelement face 2\nproperty uchar mark\nproperty list ushort uint vertex_indices\n"
            "property list uchar float texcoord\nend_header\n"
            "0.25 9 -1.5 7\n0.3333333333333333 9 2 -3\n0 1\n1 3 0 1 1 0\n2 1 5 1 0.5\n");
}

PLY_ALL_ENCODINGS(OstrelPlyOddContent);

TEST(OstrelPly, WritesBesideTheObjAndTheImageAndAddsNothingToStandardOutput) {
  ScratchDir dir;
  const std::string ply = dir.Path("cube.ply");
  OstrelRun run = RunOstrel({"--obj", dir.Path("cube.obj"), "--png", dir.Path("cube.png"), "--size", "8x8",
                             "--ply", ply, Example("cube_be.ply")});
  EXPECT_EQ(run.out, CubeEcho("bin big endian", "cube_be.ply"));
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(ReadFileText(dir.Path("cube.obj")).rfind("o main\n", 0), 0u);
  EXPECT_TRUE(FileExists(dir.Path("cube.png")));
  // The default encoding.
  EXPECT_EQ(ReadFileText(ply).rfind("ply\nformat binary_little_endian 1.0\n", 0), 0u);
}

TEST(OstrelPly, OutputFailuresAreReportedWithExitOne) {
  struct Case {
    std::string output, err;
    bool read;  // whether the failure can only show once the file was read
  };
  ScratchDir dir;
  // A directory OUT names the file after the input: here a directory is in the way.
  dir.MakeDirectory("cube.ply");
  for (const Case& c : {Case{dir.Root(), "Is a directory", false}, Case{"/dev/full", "No space left on device", true}}) {
    SCOPED_TRACE(c.output);
    if (c.output == "/dev/full" && !FileExists("/dev/full")) continue;
    OstrelRun run = RunOstrel({"--ply", c.output, "--encoding", "ascii", Example("cube.ply")});
    EXPECT_EQ(run.out, c.read ? CubeEcho("ascii", "cube.ply") : "");
    const std::string subject = c.output == dir.Root() ? dir.Path("cube.ply") : c.output;
    EXPECT_EQ(run.err, "ostrel: " + subject + ": " + c.err + "\n");
    EXPECT_EQ(run.status, 1);
  }
}

TEST(OstrelPly, WrongCommandLinesAreUsageErrors) {
  ScratchDir dir;
  const std::string out = dir.Path("out.ply"), cube = Example("cube.ply");
  const std::vector<std::vector<std::string>> commandLines = {
      {"--encoding", "ascii", cube},
      {"--ply", out, "--encoding", "binary", cube},
      {"--ply", out, "--encoding", "ASCII", cube},
      {"--ply", out, "--encoding", "", cube},
      {"--ply", out, cube, Example("cube_le.ply")},
      {"--ply", out, "--identify", cube},
      {cube, "--ply"},
  };
  for (const auto& args : commandLines) {
    SCOPED_TRACE(testing::PrintToString(args));
    OstrelRun run = RunOstrel(args);
    EXPECT_EQ(run.out, "");
    // One line, in the host's own voice.
    EXPECT_EQ(run.err.rfind("ostrel: ", 0), 0u) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(run.status, 2);
    EXPECT_FALSE(FileExists(out));
  }
}

}  // namespace
