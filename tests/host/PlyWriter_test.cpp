// Tests - the PLY writer on objects built by hand: header, values in each encoding, colour precision, counts.
#include "PlyWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "AssimpMesh.h"
#include "HandBuiltObject.h"
#include "RunOstrel.h"
#include "support/PlyWriter.h"

namespace {

// Builds small objects in memory, has WritePly write them to a stdio stream and compares the bytes
// that Written hands back. The expected bytes are spelled out for ASCII, or packed by the tests'
// own PlyWriter so that two separate writers have to agree. FormatOf ties the encoding a test is
// run with to the format WritePly takes. Integer colours are decoded from the raw body here, and
// Assimp serves as an outside reader. The stream error test calls WritePly directly, since the
// returned result is what it checks.
std::string PlyOf(const pObject& object, PlyFormat format) {
  return Written([&](std::FILE* out) { return WritePly(object, format, out); });
}

PlyFormat FormatOf(PlyEncoding encoding) {
  switch (encoding) {
    case PlyEncoding::Ascii:
      return PLY_FORMAT_ASCII;
    case PlyEncoding::BigEndian:
      return PLY_FORMAT_BINARY_BIG_ENDIAN;
    case PlyEncoding::LittleEndian:
      return PLY_FORMAT_BINARY_LITTLE_ENDIAN;
  }
  // Reached only by a value that matches no case; without it such a call would run off the end of
  // a function that must return a value.
  return PLY_FORMAT_ASCII;
}

TEST(WritePly, AsciiFileHoldsEveryAttributeInShortestText) {
  pObject object("main");
  MakeTriangle(object, WITH_NORMALS | WITH_COLOURS | WITH_TEX_COORDS);
  // Each vertex row runs position, normal, colour, texture coordinates, in the order of the
  // header: the third is 0 1 0, then 0.5 0.25 0.125, then 0.1 0.2 0.3, then 0.75 1. The float
  // nearest 0.1 has to appear as "0.1", the fewest digits that read back to it.
  EXPECT_EQ(PlyOf(object, PLY_FORMAT_ASCII),
            "ply\n"
            "format ascii 1.0\n"
            "element vertex 3\n"
            "property float x\nproperty float y\nproperty float z\n"
            "property float nx\nproperty float ny\nproperty float nz\n"
            "property float red\nproperty float green\nproperty float blue\n"
            "property float texture_u\nproperty float texture_v\n"
            "element face 1\n"
            "property list uchar int vertex_indices\n"
            "end_header\n"
            "0 0 0 0 0 1 1 0.5 0 0 0\n"
            "1 0 0 0 0 -1 0 0 1 1 0\n"
            "0 1 0 0.5 0.25 0.125 0.1 0.2 0.3 0.75 1\n"
            "3 0 1 2\n");
}

// The colour properties for each precision, with and without alpha; the
// rest of the file is as for float colours.
struct ColourCase {
  const char* name;
  std::int32_t precision;
  bool alpha;
  // Whole header lines, each with its newline, so that the test can join them to the lines
  // expected before and after.
  std::string properties;
  std::string values;  // the third vertex's colour
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
// struct's raw bytes, so it has to stay in the namespace of ColourCase.
void PrintTo(const ColourCase& c, std::ostream* os) {
  *os << c.name;
}

class WritePlyColours : public testing::TestWithParam<ColourCase> {};

TEST_P(WritePlyColours, KeepTheSourcesPrecisionAndAlpha) {
  const ColourCase& c = GetParam();
  pObject object("main");
  MakeTriangle(object, WITH_COLOURS);
  object.colourPrecision = c.precision;
  object.colourAlpha = c.alpha;
  const std::string ply = PlyOf(object, PLY_FORMAT_ASCII);
  // The lines on either side are part of the search, so a surplus property, such as an alpha
  // nobody asked for, breaks the match as surely as a missing one.
  EXPECT_NE(ply.find("property float z\n" + c.properties + "element face 1\n"), std::string::npos) << ply;
  // The newlines at both ends pin the whole row: a fourth colour value without alpha would fail
  // here.
  EXPECT_NE(ply.find("\n0 1 0 " + c.values + "\n"), std::string::npos) << ply;
}

INSTANTIATE_TEST_SUITE_P(
    Precisions, WritePlyColours,
    testing::Values(
        ColourCase{"Float", CORVEL_COLOUR_FLOAT, false,
                   "property float red\nproperty float green\nproperty float blue\n", "0.1 0.2 0.3"},
        ColourCase{"FloatWithAlpha", CORVEL_COLOUR_FLOAT, true,
                   "property float red\nproperty float green\nproperty float blue\nproperty float alpha\n",
                   "0.1 0.2 0.3 0.4"},
        // 0.1 * 255 = 25.5 and 0.3 * 65535 = 19660.5 (in floats a little more) round up.
        ColourCase{"EightBit", CORVEL_COLOUR_8BIT, false,
                   "property uchar red\nproperty uchar green\nproperty uchar blue\n", "26 51 77"},
        ColourCase{"EightBitWithAlpha", CORVEL_COLOUR_8BIT, true,
                   "property uchar red\nproperty uchar green\nproperty uchar blue\nproperty uchar alpha\n",
                   "26 51 77 102"},
        ColourCase{"SixteenBit", CORVEL_COLOUR_16BIT, false,
                   "property ushort red\nproperty ushort green\nproperty ushort blue\n", "6554 13107 19661"},
        ColourCase{
            "SixteenBitWithAlpha", CORVEL_COLOUR_16BIT, true,
            "property ushort red\nproperty ushort green\nproperty ushort blue\nproperty ushort alpha\n",
            "6554 13107 19661 26214"}),
    [](const testing::TestParamInfo<ColourCase>& info) { return std::string(info.param.name); });

// Every integer a reader scales to k / max comes back as k; values outside
// 0 .. 1 are clamped, NaN is 0.
TEST(WritePly, IntegerColoursComeBackAsTheIntegersTheyWereScaledFrom) {
  for (std::int32_t precision : {CORVEL_COLOUR_8BIT, CORVEL_COLOUR_16BIT}) {
    SCOPED_TRACE(precision);
    const std::uint32_t max = precision == CORVEL_COLOUR_8BIT ? 0xFF : 0xFFFF;
    // The infinities clamp like any value out of range, but NaN compares false with both limits,
    // so a plain pair of comparisons does not settle it.
    const std::vector<std::pair<float, std::uint32_t>> clamped = {
        {-0.5f, 0}, {1.5f, max}, {std::nanf(""), 0}, {HUGE_VALF, max}, {-HUGE_VALF, 0}, {-0.0f, 0}};
    pObject object("main");
    object.colourPrecision = precision;
    CorvelArray<pColour>* colours = object.NewColours(0);
    for (std::uint32_t k = 0; k <= max; ++k) {
      // One vertex goes in for each colour, which keeps the two arrays in step. The quotient is
      // rounded to a float, so scaling it back may land just below k; cutting off the fraction
      // would then give k - 1.
      object.vertices->AddItem(pPoint3());
      colours->AddItem(pColour(float(k) / float(max), 0, 0));
    }
    for (const auto& [value, integer] : clamped) {
      object.vertices->AddItem(pPoint3());
      colours->AddItem(pColour(value, 0, 0));
    }
    const std::string ply = PlyOf(object, PLY_FORMAT_BINARY_LITTLE_ENDIAN);
    const std::size_t width = precision == CORVEL_COLOUR_8BIT ? 1 : 2;
    // Three 4-byte floats and three channels without alpha: 15 bytes for 8-bit colours, 18 for
    // 16-bit ones.
    const std::size_t record = 12 + 3 * width;
    const std::size_t body = ply.find("end_header\n") + 11;
    // With no faces the body is vertex records alone, here 15 * (256 + 6) = 3930 bytes for 8-bit
    // colours. This has to stop the test on a mismatch, because the loop below reads through a raw
    // pointer by that size.
    ASSERT_EQ(ply.size() - body, record * (max + 1 + clamped.size()));
    std::uint32_t wrong = 0;
    for (std::uint32_t v = 0; v < max + 1 + clamped.size(); ++v) {
      // Read as unsigned, since a plain char may be signed and turn bytes from 0x80 up into
      // negative numbers.
      const unsigned char* red = reinterpret_cast<const unsigned char*>(ply.data() + body + v * record + 12);
      const std::uint32_t read = width == 1 ? red[0] : red[0] | std::uint32_t(red[1]) << 8;
      // The vertices after the first max + 1 are the clamped ones: with max 255, vertex 256 is
      // clamped[0].
      const std::uint32_t expected = v <= max ? v : clamped[v - max - 1].second;
      // The count rises only on a mismatch, so at most five are listed for each precision instead
      // of up to 65542.
      if (read != expected && wrong++ < 5)
        ADD_FAILURE() << "vertex " << v << ": " << read << ", expected " << expected;
    }
  }
}

// The same object, packed by the test's own PLY writer in each encoding.
class WritePlyEncodings : public testing::TestWithParam<PlyEncoding> {};

TEST_P(WritePlyEncodings, ValuesHaveTheirTypesWidthInTheFilesByteOrder) {
  pObject object("main");
  object.vertices->AddItem(pPoint3(1.5f, -2, 1e-30f));
  object.NewNormals(1)->AddItem(pVector3(0, -1, 0.25f));
  object.NewColours(1)->AddItem(pColour(1, 0, 0.5f, 1.0f / 65535));
  object.colourPrecision = CORVEL_COLOUR_16BIT;
  object.colourAlpha = true;
  object.NewTexCoords(1)->AddItem(pTexCoord(0.125f, 3));
  // The object has one vertex, yet -1, 7 and the largest int must be written as they stand:
  // indices are not checked against the points.
  AddFace(object, {0, -1, 7, 2147483647});
  AddFace(object, {});

  PlyWriter expected(GetParam());
  expected.Declare("element vertex 1");
  for (const char* name : {"x", "y", "z", "nx", "ny", "nz"})
    expected.Declare(std::string("property float ") + name);
  for (const char* name : {"red", "green", "blue", "alpha"})
    expected.Declare(std::string("property ushort ") + name);
  expected.Declare("property float texture_u").Declare("property float texture_v");
  expected.Declare("element face 2").Declare("property list uchar int vertex_indices");
  expected.Put("float", 1.5).Put("float", -2).Put("float", 1e-30f);
  expected.Put("float", 0).Put("float", -1).Put("float", 0.25);
  // 0.5 * 65535 = 32767.5 rounds up to 32768, and the alpha of 1 / 65535 is the smallest step
  // above 0.
  expected.Put("ushort", 65535).Put("ushort", 0).Put("ushort", 32768).Put("ushort", 1);
  expected.Put("float", 0.125).Put("float", 3).EndLine();
  expected.Put("uchar", 4).Put("int", 0).Put("int", -1).Put("int", 7).Put("int", 2147483647).EndLine();
  expected.Put("uchar", 0).EndLine();
  std::string bytes = expected.Bytes();
  // The test's writer ends every ASCII value with a space; the file's lines
  // end at their last value.
  if (GetParam() == PlyEncoding::Ascii)
    bytes = Substitute(bytes, {{" \n", "\n"}, {"1.00000003e-30", "1e-30"}});
  EXPECT_EQ(PlyOf(object, FormatOf(GetParam())), bytes);
}

// A face of more corners than the count type holds takes the next wider one.
TEST_P(WritePlyEncodings, CountTypeWidensForFacesOfManyCorners) {
  struct Case {
    std::int32_t corners;
    const char* type;
  };
  // The cases sit on both sides of each limit: 255 is the last count a uchar holds and 65535 the
  // last for a ushort.
  for (const Case& c :
       {Case{255, "uchar"}, Case{256, "ushort"}, Case{65535, "ushort"}, Case{65536, "uint"}}) {
    SCOPED_TRACE(c.corners);
    pObject object("main");
    // A list property has one count type for the whole element, so this face's count of 2 is
    // written in the wider type too.
    AddFace(object, {1, 2});
    AddFace(object, std::vector<std::int32_t>(std::size_t(c.corners), 3));
    PlyWriter expected(GetParam());
    expected.Declare("element vertex 0").Declare("property float x").Declare("property float y");
    expected.Declare("property float z").Declare("element face 2");
    expected.Declare(std::string("property list ") + c.type + " int vertex_indices");
    expected.Put(c.type, 2).Put("int", 1).Put("int", 2).EndLine().Put(c.type, c.corners);
    for (std::int32_t i = 0; i < c.corners; ++i) expected.Put("int", 3);
    expected.EndLine();
    std::string bytes = expected.Bytes();
    if (GetParam() == PlyEncoding::Ascii) bytes = Substitute(bytes, {{" \n", "\n"}});
    // Compared inside EXPECT_TRUE so that a failure does not print both files, which run to more
    // than 262144 bytes for the largest face.
    EXPECT_TRUE(PlyOf(object, FormatOf(GetParam())) == bytes);
  }
}

// Assimp, a peer reader, finds every attribute written, with its values.
TEST_P(WritePlyEncodings, AssimpReadsEveryAttributeBack) {
  SKIP_WITHOUT_ASSIMP();
  for (std::int32_t precision : {CORVEL_COLOUR_FLOAT, CORVEL_COLOUR_8BIT}) {
    SCOPED_TRACE(precision);
    pObject object("main");
    MakeTriangle(object, WITH_NORMALS | WITH_COLOURS | WITH_TEX_COORDS);
    object.colourPrecision = precision;
    object.colourAlpha = true;
    // Only multiples of 1 / 255 survive 8 bits unchanged: 0.1 would be stored as 26 and come back
    // as about 0.102. The channels that vary start from 0, 100 and 200, so swapped channels or
    // vertices would show.
    if (precision == CORVEL_COLOUR_8BIT)
      for (std::int32_t i = 0; i < 3; ++i) {
        pColour& c = (*object.colours)[i];
        c = pColour(float(i) / 255, float(100 + i) / 255, 1, float(200 - i) / 255);
      }
    ScratchDir dir;
    const std::string path = dir.Write("triangle.ply", PlyOf(object, FormatOf(GetParam())));
    const AssimpMesh mesh = ReadWithAssimp(path);
    ASSERT_EQ(mesh.error, "");
    std::vector<float> points, normals, colours, texCoords;
    for (std::int32_t i = 0; i < 3; ++i) {
      const pPoint3& p = (*object.vertices)[i];
      const pVector3& n = (*object.normals)[i];
      const pColour& c = (*object.colours)[i];
      const pTexCoord& t = (*object.texCoords)[i];
      points.insert(points.end(), {p.x, p.y, p.z});
      normals.insert(normals.end(), {n.x, n.y, n.z});
      colours.insert(colours.end(), {c.red, c.green, c.blue, c.alpha});
      texCoords.insert(texCoords.end(), {t.u, t.v});
    }
    EXPECT_TRUE(SameFloats(mesh.points, points));
    EXPECT_TRUE(SameFloats(mesh.normals, normals));
    EXPECT_TRUE(SameFloats(mesh.colours, colours));
    EXPECT_TRUE(SameFloats(mesh.texCoords, texCoords));
    // The extra parentheses keep the macro from splitting its argument at the commas inside the
    // braces.
    EXPECT_EQ(mesh.faces, (std::vector<std::vector<std::uint32_t>>{{0, 1, 2}}));
  }
}

PLY_ALL_ENCODINGS(WritePlyEncodings);

TEST(WritePly, ObjectWithoutFacesHasNoFaceElement) {
  pObject object("main");
  // The vertex element and its coordinates stay even at a count of 0, while both the face element
  // and its list property go.
  EXPECT_EQ(PlyOf(object, PLY_FORMAT_BINARY_BIG_ENDIAN),
            "ply\nformat binary_big_endian 1.0\nelement vertex 0\nproperty float x\nproperty float y\n"
            "property float z\nend_header\n");
}

TEST(WritePly, ShortAttributeArraysWriteDefaultsForTheMissingVertices) {
  pObject object("main");
  MakeTriangle(object, 0);
  object.NewNormals(1)->AddItem(pVector3(1, 2, 3));
  // An array that exists declares its properties even when it is empty. Vertices it does not reach
  // get zeros, except for alpha, which is 255, fully opaque.
  object.NewColours(0);
  object.colourPrecision = CORVEL_COLOUR_8BIT;
  object.colourAlpha = true;
  // Only one item is added although 2 is passed, and the second vertex still gets 0 0: the items
  // held are what counts.
  object.NewTexCoords(2)->AddItem(pTexCoord(0.5f, 0.5f));
  const std::string ply = PlyOf(object, PLY_FORMAT_ASCII);
  EXPECT_EQ(ply.substr(ply.find("end_header\n") + 11),
            "0 0 0 1 2 3 0 0 0 255 0.5 0.5\n"
            "1 0 0 0 0 0 0 0 0 255 0 0\n"
            "0 1 0 0 0 0 0 0 0 255 0 0\n"
            "3 0 1 2\n");
}

TEST(WritePly, StreamErrorIsReported) {
  std::FILE* full = std::fopen("/dev/full", "w");
  if (!full) GTEST_SKIP() << "no /dev/full here";
  pObject object("main");
  MakeTriangle(object, WITH_COLOURS);
  // Opening /dev/full succeeds and only writing to it fails. So short a file fits in the stream's
  // buffer, so the error shows up only once the buffer is flushed, which has to happen before
  // WritePly returns its result.
  EXPECT_FALSE(WritePly(object, PLY_FORMAT_ASCII, full));
  std::fclose(full);
}

}  // namespace
