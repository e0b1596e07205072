// Tests - the OBJ writer on objects built by hand: attribute lines, face references, numbers, long lines.
#include "ObjWriter.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "HandBuiltObject.h"
#include "MtlFile.h"

namespace {

// The tests build a pObject in memory, have WriteObj print it to a stream, and check the captured
// text. Most compare that text whole, so the order of the line groups, the spacing and the absence
// of extra lines are checked too. The bit-for-bit test parses the numbers back instead, and the
// last tests cover per-face texture coordinates and the material file that goes with the OBJ.
std::string ObjOf(const pObject& object, ObjCounts& counts) {
  return Written([&](std::FILE* out) { return WriteObj(object, out, counts); });
}

std::string ObjOf(const pObject& object) {
  ObjCounts counts;
  return ObjOf(object, counts);
}

struct AttributeCase {
  const char* name;
  unsigned attributes;
  std::string obj;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// AttributeCase. Without it, a failure would print the struct's raw bytes.
void PrintTo(const AttributeCase& c, std::ostream* os) {
  *os << c.name;
}

class WriteObjAttributes : public testing::TestWithParam<AttributeCase> {};

TEST_P(WriteObjAttributes, AddVertexLinesAndFaceReferencesByTheVertexsOwnNumber) {
  pObject object("main");
  MakeTriangle(object, GetParam().attributes);
  EXPECT_EQ(ObjOf(object), GetParam().obj);
}

// These constants repeat the values MakeTriangle puts into the object, so a change there needs the
// same change here.
const std::string kPoints = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
// Colours go on the "v" lines, alpha left out.
const std::string kColouredPoints = "v 0 0 0 1 0.5 0\nv 1 0 0 0 0 1\nv 0 1 0 0.1 0.2 0.3\n";
const std::string kTexCoords = "vt 0 0\nvt 1 0\nvt 0.75 1\n";
const std::string kNormals = "vn 0 0 1\nvn 0 0 -1\nvn 0.5 0.25 0.125\n";

INSTANTIATE_TEST_SUITE_P(
    Triangle, WriteObjAttributes,
    testing::Values(
        AttributeCase{"PointsOnly", 0, "o main\n" + kPoints + "f 1 2 3\n"},
        AttributeCase{"Colours", WITH_COLOURS, "o main\n" + kColouredPoints + "f 1 2 3\n"},
        AttributeCase{"TexCoords", WITH_TEX_COORDS, "o main\n" + kPoints + kTexCoords + "f 1/1 2/2 3/3\n"},
        AttributeCase{"Normals", WITH_NORMALS, "o main\n" + kPoints + kNormals + "f 1//1 2//2 3//3\n"},
        AttributeCase{"TexCoordsAndNormals", WITH_TEX_COORDS | WITH_NORMALS,
                      "o main\n" + kPoints + kTexCoords + kNormals + "f 1/1/1 2/2/2 3/3/3\n"},
        AttributeCase{"Everything", WITH_COLOURS | WITH_TEX_COORDS | WITH_NORMALS,
                      "o main\n" + kColouredPoints + kTexCoords + kNormals + "f 1/1/1 2/2/2 3/3/3\n"}),
    [](const testing::TestParamInfo<AttributeCase>& info) { return std::string(info.param.name); });

// Comparing bits tells -0.0 from 0.0, which == treats as equal.
std::uint32_t Bits(float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

TEST(WriteObj, AttributeNumbersReadBackBitForBit) {
  // 0.1f and the fractions have no exact binary form, 1.00000012f is the next float above 1, and
  // FLT_TRUE_MIN is the smallest subnormal. Printing too few digits would change some of them.
  const std::vector<float> values = {0.1f,         1.0f / 3,    1.0f / 255, 254.0f / 255,
                                     1.0f / 65535, -0.0f,       FLT_MIN,    FLT_TRUE_MIN,
                                     -FLT_MAX,     1.00000012f, HUGE_VALF,  -HUGE_VALF};
  pObject object("main");
  CorvelArray<pVector3>* normals = object.NewNormals(0);
  CorvelArray<pColour>* colours = object.NewColours(0);
  CorvelArray<pTexCoord>* texCoords = object.NewTexCoords(0);
  for (float value : values) {
    object.vertices->AddItem(pPoint3(value, value, value));
    normals->AddItem(pVector3(value, value, value));
    colours->AddItem(pColour(value, value, value));
    texCoords->AddItem(pTexCoord(value, value));
  }
  std::istringstream lines(ObjOf(object));
  std::string line;
  // Drops the "o main" line, which holds no numbers.
  std::getline(lines, line);
  // Each "v", "vt" and "vn" line holds its vertex's value in every place.
  std::size_t vertexLines = 0;
  while (std::getline(lines, line)) {
    SCOPED_TRACE(line);
    std::istringstream words(line);
    std::string tag, word;
    words >> tag;
    const float expected = values[vertexLines % values.size()];
    std::size_t numbers = 0;
    while (words >> word) {
      char* end = nullptr;
      // strtof also reads infinities, which stream extraction into a float does not.
      EXPECT_EQ(Bits(std::strtof(word.c_str(), &end)), Bits(expected)) << word;
      EXPECT_EQ(*end, '\0');
      ++numbers;
    }
    // A "v" line has six numbers because the colour follows the position.
    EXPECT_EQ(numbers, tag == "v" ? 6u : tag == "vt" ? 2u : 3u);
    ++vertexLines;
  }
  // Also catches output that ends early, which the loop alone would accept.
  EXPECT_EQ(vertexLines, 3 * values.size());
}

TEST(WriteObj, ShortAttributeArraysWriteDefaultsForTheMissingVertices) {
  pObject object("main");
  MakeTriangle(object, 0);
  // One entry for three vertices: the other two get zeros, so the face's references to 2 and 3
  // still have lines to point at.
  object.NewNormals(1)->AddItem(pVector3(1, 2, 3));
  // An array that is present but empty still adds a colour, 0 0 0, to each "v" line.
  object.NewColours(0);
  object.NewTexCoords(2)->AddItem(pTexCoord(0.5f, 0.5f));
  EXPECT_EQ(ObjOf(object),
            "o main\nv 0 0 0 0 0 0\nv 1 0 0 0 0 0\nv 0 1 0 0 0 0\n"
            "vt 0.5 0.5\nvt 0 0\nvt 0 0\n"
            "vn 1 2 3\nvn 0 0 0\nvn 0 0 0\n"
            "f 1/1/1 2/2/2 3/3/3\n");
}

// One face line far longer than the writer's buffer, with numbers of every
// length: the line arrives whole.
TEST(WriteObj, FaceLinesLongerThanTheBufferArriveWhole) {
  const std::int32_t corners = 40000;
  pObject object("main");
  std::vector<std::int32_t> indices;
  for (std::int32_t i = 0; i < corners; ++i) {
    object.vertices->AddItem(pPoint3());
    // Indices run from 39999 down to 0, so the written numbers shrink from five digits to one. The
    // line comes to 686683 characters.
    indices.push_back(corners - 1 - i);
  }
  object.NewNormals(0);
  object.NewTexCoords(0);
  AddFace(object, indices);
  // A short face after the long one shows that the next line starts cleanly.
  AddFace(object, {0, 9, 99});

  std::string expected = "f";
  for (std::int32_t index : indices) {
    // Indices count from 0, OBJ references from 1.
    const std::string n = std::to_string(index + 1);
    expected += " " + n + "/" + n + "/" + n;
  }
  expected += "\nf 1/1/1 10/10/10 100/100/100\n";
  ObjCounts counts;
  const std::string obj = ObjOf(object, counts);
  // Must stop the test here: npos + 1 wraps to 0, and the comparison below would start at the
  // wrong place.
  ASSERT_NE(obj.find("\nf "), std::string::npos);
  EXPECT_TRUE(obj.compare(obj.find("\nf ") + 1, std::string::npos, expected) == 0);
  EXPECT_EQ(counts.vertices, corners);
  EXPECT_EQ(counts.faces, 2);
  EXPECT_EQ(counts.skipped, 0);
}

TEST(WriteObj, StreamErrorIsReported) {
  // Opening this device succeeds and writing to it fails. So short a text can sit in the stdio
  // buffer, so the error may appear only when it is flushed.
  std::FILE* full = std::fopen("/dev/full", "w");
  if (!full) GTEST_SKIP() << "no /dev/full here";
  pObject object("main");
  MakeTriangle(object, WITH_NORMALS);
  ObjCounts counts;
  EXPECT_FALSE(WriteObj(object, full, counts));
  std::fclose(full);
}

}  // namespace

namespace {

std::string ObjWithExtras(const pObject& object, const ObjExtras& extras) {
  ObjCounts counts;
  return Written([&](std::FILE* out) { return WriteObj(object, extras, out, counts); });
}

TEST(WriteObjExtras, FaceTexCoordsBecomeOneVtPerCornerWhereTheVerticesHaveNone) {
  pObject object("main");
  MakeTriangle(object, WITH_NORMALS);
  AddFace(object, {2, 1, 0});
  AddFace(object, {0, 1, 2});
  ObjExtras extras;
  // Face 0 has its pair per corner, face 1 a list of the wrong length, face
  // 2 none.
  extras.faceTexCoords = {0.5f, 0.25f, 1, 0, 0, 1, 9, 9};
  // Face f owns the floats from offset f up to offset f + 1, so there is one more offset than
  // faces. Face 0 has 0 to 6, two for each of three corners. Face 1 has 6 to 8, two where six are
  // needed, so its 9s must not appear. Face 2 has 8 to 8, nothing.
  extras.faceTexOffsets = {0, 6, 8, 8};
  extras.mtlFile = "model.mtl";
  EXPECT_EQ(ObjWithExtras(object, extras), "mtllib model.mtl\no main\n" + kPoints +
                                               "vt 0.5 0.25\nvt 1 0\nvt 0 1\n" + kNormals +
                                               "usemtl texture\n"
                                               "f 1/1/1 2/2/2 3/3/3\nf 3//3 2//2 1//1\nf 1//1 2//2 3//3\n");
  // Without normals: "f 1/1", and "f 3" for the face without coordinates.
  object.DropNormals();
  // With no material file name, both the "mtllib" and the "usemtl" line go.
  extras.mtlFile.clear();
  EXPECT_EQ(ObjWithExtras(object, extras), "o main\n" + kPoints + "vt 0.5 0.25\nvt 1 0\nvt 0 1\n" +
                                               "f 1/1 2/2 3/3\nf 3 2 1\nf 1 2 3\n");
}

TEST(WriteObjExtras, TheVerticesOwnTexCoordsComeFirst) {
  pObject object("main");
  MakeTriangle(object, WITH_TEX_COORDS);
  ObjExtras extras;
  // The 9s would show up in the output if the face's list were used.
  extras.faceTexCoords = {9, 9, 9, 9, 9, 9};
  extras.faceTexOffsets = {0, 6};
  EXPECT_EQ(ObjWithExtras(object, extras), "o main\n" + kPoints + kTexCoords + "f 1/1 2/2 3/3\n");
}

TEST(MtlFile, ItsPathComesFromTheOutputsAndItsTextureIsText) {
  // Only an extension of the last path component is replaced: "model" gains one, and the dot in
  // "a.b/" stays.
  EXPECT_EQ(MtlPathFor("out/model.obj"), "out/model.mtl");
  EXPECT_EQ(MtlPathFor("model"), "model.mtl");
  EXPECT_EQ(MtlPathFor("a.b/c.obj"), "a.b/c.mtl");
  EXPECT_EQ(Written([](std::FILE* out) { return WriteMtl("../../etc/passwd tex.png", out); }),
            "newmtl texture\nKa 1 1 1\nKd 1 1 1\nKs 0 0 0\nmap_Kd ../../etc/passwd tex.png\n");
}

}  // namespace
