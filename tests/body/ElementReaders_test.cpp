// Tests - the element readers: points, faces and passed-over elements, in every encoding.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SceneReader.h"

namespace {

using Points = ScenePoints;
using Faces = SceneFaces;

// Builds small PLY files in memory with a PlyWriter, parses them through a SceneReader and
// compares the points, faces, echo lines and warnings with exact values. The fixture's helpers
// append to one shared writer, so a test declares its elements and properties and then puts the
// values in that same order. A body value carries no name or tag, so one value too many or too few
// shifts what is read behind it. The parameterised tests run once per encoding with the same
// expectations; the two plain tests at the end cover behaviour that belongs to binary or to ASCII
// data alone.
class ElementReaders : public ::testing::TestWithParam<PlyEncoding> {
protected:
  // GoogleTest constructs a new fixture for each test and parameter, so the writer starts out
  // empty and nothing carries over between encodings.
  PlyWriter file{GetParam()};

  // One instance: values of one type.
  PlyWriter& Values(const char* type, std::vector<double> values) {
    // Values travel as double, which holds each 32-bit integer and float exactly; the type word
    // alone decides how a value is written. An empty vector writes nothing.
    for (double value : values) file.Put(type, value);
    return file;
  }
  // A list: its count in countType, then the items.
  PlyWriter& List(const char* countType, const char* type, std::vector<double> items) {
    // The count comes from the items, so the two cannot disagree. Tests that need a negative count
    // put it by hand instead.
    file.Put(countType, double(items.size()));
    return Values(type, items);
  }
  PlyWriter& XYZ(float x, float y, float z) { return Values("float", {x, y, z}).EndLine(); }
};

// Without an instantiation GoogleTest would not run the TEST_P bodies below.
PLY_ALL_ENCODINGS(ElementReaders);

TEST_P(ElementReaders, NoElementsStillMakeTheObject) {
  file.Raw("1 2 3\n");  // data behind a header without elements is never looked at
  SceneReader in(file.Bytes());
  EXPECT_TRUE(in.Points().empty());
  EXPECT_TRUE(in.Faces().empty());
  EXPECT_TRUE(in.EchoLines("parse").empty());
  EXPECT_TRUE(in.Warnings().empty());
}

// Elements are read in header order, one echo line each; only names that are
// exactly "vertex" and "face" are kept.
TEST_P(ElementReaders, EchoesAndDispatchesEveryElementByExactName) {
  file.Declare("element Vertex 1").Declare("property float x");
  file.Declare("element vertex 2").Declare("property float x").Declare("property float y").Declare("property float z");
  file.Declare("element edge 3").Declare("property int a").Declare("property int b");
  file.Declare("element FACE 1").Declare("property list uchar int vertex_indices");
  file.Declare("element face 1").Declare("property list uchar int vertex_indices");
  // The 9 here and the 6s of "FACE" are markers that appear in no expected result.
  Values("float", {9}).EndLine();
  XYZ(1, 2, 3);
  XYZ(4, 5, 6);
  // The edges' values have to be consumed in full, 3 instances of 2 ints, or the lists behind them
  // would be read from the wrong place.
  for (int i = 0; i < 3; ++i) Values("int", {-7, 8}).EndLine();
  List("uchar", "int", {6, 6, 6}).EndLine();
  List("uchar", "int", {0, 1, 0}).EndLine();

  SceneReader in(file.Bytes());
  EXPECT_EQ(in.EchoLines("parse"),
            (std::vector<std::string>{"parse 1 Vertex", "parse 2 vertex", "parse 3 edge", "parse 1 FACE", "parse 1 face"}));
  EXPECT_EQ(in.Points(), (Points{{1, 2, 3}, {4, 5, 6}}));
  EXPECT_EQ(in.Faces(), (Faces{{0, 1, 0}}));
  EXPECT_TRUE(in.Warnings().empty());
}

TEST_P(ElementReaders, CoordinatesInAnyOrderAmongOtherProperties) {
  // The coordinates stand in the order z, y, x with lists between them, so the place of y and x
  // within an instance changes with the length of "extra": three items in the first instance, none
  // in the second.
  file.Declare("element vertex 2")
      .Declare("property uchar red")
      .Declare("property float z")
      .Declare("property list uchar short extra")
      .Declare("property double y")
      .Declare("property short s")
      .Declare("property float x")
      .Declare("property list int float tail");
  // The 3 lands in z because of its property's name, not its position; with y = 2.5 and x = 1
  // further on, the first point is (1, 2.5, 3).
  Values("uchar", {200}).Put("float", 3);
  List("uchar", "short", {1, 2, 3}).Put("double", 2.5).Put("short", -4).Put("float", 1);
  // An empty list is just its count, and the next instance starts right behind it.
  List("int", "float", {}).EndLine();
  Values("uchar", {1}).Put("float", -6);
  List("uchar", "short", {}).Put("double", -5).Put("short", 4).Put("float", -4.25);
  List("int", "float", {7, 8}).EndLine();

  SceneReader in(file.Bytes());
  EXPECT_EQ(in.Points(), (Points{{1, 2.5, 3}, {-4.25, -5, -6}}));
}

TEST_P(ElementReaders, RepeatedAndMissingCoordinates) {
  // A second "x" replaces the first; "z" is not declared and stays 0.
  file.Declare("element vertex 2").Declare("property float x").Declare("property float y").Declare("property int x");
  // x is first read as 1 and y as 2, then the int 3 overwrites x, which gives (3, 2, 0). The two
  // declarations of x need not share a type.
  Values("float", {1, 2}).Put("int", 3).EndLine();
  Values("float", {4, 5}).Put("int", -6).EndLine();
  SceneReader in(file.Bytes());
  EXPECT_EQ(in.Points(), (Points{{3, 2, 0}, {-6, 5, 0}}));
}

TEST_P(ElementReaders, ALaterVertexElementReplacesThePoints) {
  // A second element replaces the points even when it brings none: a count of 0 or -3 leaves an
  // empty result, not the two points of the first element.
  const struct {
    const char* secondCount;
    Points expected;
  } cases[] = {{"1", {{7, 8, 9}}}, {"0", {}}, {"-3", {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("second count ") + c.secondCount);
    // Each case needs a writer of its own, since declarations and values only accumulate in the
    // fixture's.
    PlyWriter two(GetParam());
    for (const char* count : {"2", c.secondCount})
      two.Declare(std::string("element vertex ") + count)
          .Declare("property float x")
          .Declare("property float y")
          .Declare("property float z");
    // Six floats make up the first element's two points. Another three follow only where the
    // second element has an instance to read them.
    for (float v : {1.f, 2.f, 3.f, 4.f, 5.f, 6.f}) two.Put("float", v);
    if (c.expected.size() == 1) two.Put("float", 7).Put("float", 8).Put("float", 9);
    // One line end closes the whole body, so in ASCII several instances share a line: values are
    // told apart as words, not by line.
    two.EndLine();
    SceneReader in(two.Bytes());
    EXPECT_EQ(in.Points(), c.expected);
    EXPECT_TRUE(in.Warnings().empty());
  }
}

TEST_P(ElementReaders, FacesFromVertexIndexLists) {
  file.Declare("element face 7").Declare("property uchar flags").Declare("property list char int vertex_indices");
  std::vector<double> many;
  // A hundred items make a long list beside the short ones, yet the count still fits a char, whose
  // largest value is 127.
  for (int i = 0; i < 100; ++i) many.push_back(i * 3);
  file.Put("uchar", 1);
  List("char", "int", {0, 1, 2}).EndLine();
  file.Put("uchar", 2);
  List("char", "int", {3, 2, 1, 0}).EndLine();
  file.Put("uchar", 3);
  List("char", "int", {}).EndLine();  // a face with no vertices is still a face
  file.Put("uchar", 4).Put("char", -1).EndLine();  // a negative count makes no face
  file.Put("uchar", 5);
  List("char", "int", {7, 100000, -5}).EndLine();  // indices are kept as read
  file.Put("uchar", 6);
  List("char", "int", {1, 2, 3, 4, 5}).EndLine();
  file.Put("uchar", 7);
  List("char", "int", many).EndLine();

  SceneReader in(file.Bytes());
  std::vector<std::int32_t> manyIndices(many.begin(), many.end());
  EXPECT_EQ(in.Faces(), (Faces{{0, 1, 2}, {3, 2, 1, 0}, {}, {7, 100000, -5}, {1, 2, 3, 4, 5}, manyIndices}));
  // Seven instances are declared, and the one with the count of -1 adds nothing, which leaves six.
  EXPECT_EQ(in.Main().faces.CountItems(), 6);
  EXPECT_TRUE(in.Warnings().empty());
}

TEST_P(ElementReaders, CountAndIndexTypes) {
  // Indices end up as int32 whatever their declared type. 4000000000 is above 2147483647 and is
  // clamped to it, 255 and 65535 stay positive because their types are unsigned, and fractions are
  // cut towards zero: 2.75 becomes 2 and -1.5 becomes -1. A count may be a float as well.
  const struct {
    const char* countType;
    const char* type;
    std::vector<double> indices;
    std::vector<std::int32_t> expected;
  } cases[] = {
      {"uchar", "uint", {0, 4000000000.0}, {0, INT32_MAX}},
      {"ushort", "short", {-2, 3}, {-2, 3}},
      {"int", "uchar", {255, 1}, {255, 1}},
      {"uint", "ushort", {65535}, {65535}},
      {"short", "float", {2.75, -1.5}, {2, -1}},
      {"float", "double", {5, 6, 7}, {5, 6, 7}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.countType) + " count, " + c.type + " indices");
    PlyWriter one(GetParam());
    one.Declare("element face 1").Declare(std::string("property list ") + c.countType + " " + c.type + " vertex_indices");
    one.Put(c.countType, double(c.indices.size()));
    for (double index : c.indices) one.Put(c.type, index);
    one.EndLine();
    SceneReader in(one.Bytes());
    EXPECT_EQ(in.Faces(), (Faces{c.expected}));
  }
}

TEST_P(ElementReaders, OnlyTheLastListOfAnInstanceMakesItsFace) {
  // Both lists carry the same name, so an instance reads two lists but may add one face at most.
  file.Declare("element face 3")
      .Declare("property list char int vertex_indices")
      .Declare("property list char int vertex_indices");
  List("char", "int", {1, 2, 3});
  List("char", "int", {4, 5, 6, 7}).EndLine();
  // A negative count in the second list leaves the face of the first.
  List("char", "int", {8, 9, 10}).Put("char", -2).EndLine();
  // The reverse of the instance before: the first list makes no face and the second, with no
  // items, makes an empty one.
  file.Put("char", -1);
  List("char", "int", {}).EndLine();
  SceneReader in(file.Bytes());
  EXPECT_EQ(in.Faces(), (Faces{{4, 5, 6, 7}, {8, 9, 10}, {}}));
}

// "vertex_index" is read as "vertex_indices" is, as in the cube of Assimp's
// test models (sized type words, its only list); with both in one instance
// the list read last makes the face, whichever name it has.
TEST_P(ElementReaders, VertexIndexListsMakeFacesToo) {
  file.Declare("element vertex 4").Declare("property float32 x").Declare("property float32 y");
  file.Declare("property float32 z")
      .Declare("element face 2")
      .Declare("property list uint8 int32 vertex_index");
  // The bits of v give the corners of a unit square: 0 to 3 become (0,0), (1,0), (0,1) and (1,1).
  // The face 0, 1, 3, 2 therefore runs around its edge.
  for (int v = 0; v < 4; ++v) XYZ(float(v & 1), float(v >> 1), 0);
  List("uchar", "int", {0, 1, 3, 2}).EndLine();
  List("uchar", "int", {2, 3, 1}).EndLine();
  SceneReader cube(file.Bytes());
  EXPECT_EQ(cube.Faces(), (Faces{{0, 1, 3, 2}, {2, 3, 1}}));

  // Both orders are tried, so that a preference for one of the two names would fail in one of
  // them.
  for (const bool indexFirst : {true, false}) {
    SCOPED_TRACE(indexFirst ? "vertex_index first" : "vertex_indices first");
    PlyWriter both(GetParam());
    both.Declare("element face 2")
        .Declare(indexFirst ? "property list uchar int vertex_index"
                            : "property list uchar int vertex_indices")
        .Declare("property uchar flags")
        .Declare(indexFirst ? "property list uchar int vertex_indices"
                            : "property list uchar int vertex_index");
    for (int f = 0; f < 2; ++f) {
      // The 9 is the "flags" value between the two lists; it has to be consumed before the second
      // count can be read.
      both.Put("uchar", 3).Put("int", 1).Put("int", 2).Put("int", 3).Put("uchar", 9);
      // The first index depends on f, so the faces differ, {4, 5, 6, 7} and {5, 5, 6, 7}, and one
      // instance read twice would show.
      both.Put("uchar", 4).Put("int", 4 + f).Put("int", 5).Put("int", 6).Put("int", 7).EndLine();
    }
    SceneReader in(both.Bytes());
    EXPECT_EQ(in.Faces(), (Faces{{4, 5, 6, 7}, {5, 5, 6, 7}}));
  }
}

TEST_P(ElementReaders, AFaceElementWithoutVertexIndicesAddsNoFaces) {
  // Neither a list under another name nor a scalar "vertex_indices" makes a
  // face; both are passed over with their data.
  file.Declare("element face 2")
      .Declare("property list uchar int vertex_list")
      .Declare("property int vertex_indices")
      .Declare("property int vertex_indices_count");
  // The vertex element behind the faces shows that their data was consumed exactly: its point
  // comes out right only if reading resumes at its first byte or word.
  file.Declare("element vertex 1").Declare("property float x").Declare("property float y").Declare("property float z");
  List("uchar", "int", {0, 1, 2}).Put("int", 1).Put("int", 3).EndLine();
  List("uchar", "int", {2, 1}).Put("int", 0).Put("int", 2).EndLine();
  XYZ(1, 2, 3);
  SceneReader in(file.Bytes());
  EXPECT_TRUE(in.Faces().empty());
  EXPECT_EQ(in.Points(), (Points{{1, 2, 3}}));
}

TEST_P(ElementReaders, FacesBeforeVerticesAndALaterFaceElementReplacesThem) {
  file.Declare("element face 1").Declare("property list uchar int vertex_indices");
  file.Declare("element vertex 1").Declare("property float x").Declare("property float y").Declare("property float z");
  file.Declare("element face 2").Declare("property list uchar int vertex_indices");
  List("uchar", "int", {5, 6, 7}).EndLine();
  XYZ(1, 2, 3);
  List("uchar", "int", {0, 0, 0}).EndLine();
  List("uchar", "int", {9, 8, 7}).EndLine();
  SceneReader in(file.Bytes());
  // The indices 9, 8 and 7 stay although the file has a single point, as they are not checked
  // against the number of points.
  EXPECT_EQ(in.Faces(), (Faces{{0, 0, 0}, {9, 8, 7}}));
  EXPECT_EQ(in.Points(), (Points{{1, 2, 3}}));
}

// Passed-over elements leave the input right behind their data, whether
// their instances have a fixed width or lists of varying length.
TEST_P(ElementReaders, PassedOverElementsEndRightAfterTheirData) {
  file.Declare("element fixed 3").Declare("property int a").Declare("property double b");
  file.Declare("element lists 3").Declare("property list uchar short a").Declare("property float b");
  file.Declare("element vertex 1").Declare("property float x").Declare("property float y").Declare("property float z");
  // In binary data these three instances take 12 bytes each, 36 in all. The lists behind them take
  // 7, 5 and 15 bytes (1 for the count, 2 per item, 4 for the float), so the vertex starts 63
  // bytes into the body.
  for (int i = 0; i < 3; ++i) file.Put("int", i).Put("double", i * 1.5).EndLine();
  List("uchar", "short", {1}).Put("float", 1).EndLine();
  List("uchar", "short", {}).Put("float", 2).EndLine();
  List("uchar", "short", {1, 2, 3, 4, 5}).Put("float", 3).EndLine();
  XYZ(7, 8, 9);
  SceneReader in(file.Bytes());
  EXPECT_EQ(in.Points(), (Points{{7, 8, 9}}));
  EXPECT_TRUE(in.Warnings().empty());
}

// A complete file is sized once, exactly, from the declared counts.
TEST_P(ElementReaders, StorageIsSizedExactlyForACompleteFile) {
  file.Declare("element vertex 3").Declare("property float x").Declare("property float y").Declare("property float z");
  file.Declare("element face 2").Declare("property list uchar int vertex_indices");
  XYZ(1, 2, 3);
  XYZ(4, 5, 6);
  XYZ(7, 8, 9);
  List("uchar", "int", {0, 1, 2}).EndLine();
  List("uchar", "int", {2, 1, 0}).EndLine();
  SceneReader in(file.Bytes());
  const CorvelArray<pPoint3>& vertices = *in.Main().vertices;
  EXPECT_EQ(vertices.CountItems(), 3);
  // Storage that grew by doubling could not be counted on to end at exactly 3, so this checks that
  // the declared count set the size.
  EXPECT_EQ(vertices.alloc, 3);
  EXPECT_EQ(vertices.grow, 0);
  EXPECT_EQ(in.Main().faces.CountItems(), 2);
}

// In binary data a property whose type word names no type is passed over by
// its type's size: 16 bytes for a word that is an identifier, 32 for a
// number, under an attribute's name too; only a coordinate of such a type
// reads nothing.
TEST(ElementReadersBinary, AnAttributeOfATypeThatNamesNoneIsPassedOverByItsSize) {
  // ASCII is left out because a value there is a word, whatever its type; a width in bytes matters
  // in binary data alone.
  for (PlyEncoding encoding : {PlyEncoding::BigEndian, PlyEncoding::LittleEndian}) {
    SCOPED_TRACE(int(encoding));
    PlyWriter file(encoding);
    file.Declare("element vertex 2")
        .Declare("property float x")
        .Declare("property flo t")
        .Declare("property float y")
        .Declare("property flo nz")
        .Declare("property 12 nx")
        .Declare("property float z")
        .Declare("property flo other")
        .Declare("property flo x");
    // An instance takes 92 bytes: 12 for the three floats, 48 for the three "flo" properties that
    // are passed over and 32 for the "12" one. The closing "flo x" gets no bytes, and x keeps the
    // value read first. The second instance starts right at byte 92.
    for (float base : {1.0f, 4.0f}) {
      file.Put("float", base).Raw(std::string(16, '\x7f'));
      file.Put("float", base + 1).Raw(std::string(16, '\x01')).Raw(std::string(32, '\x02'));
      file.Put("float", base + 2).Raw(std::string(16, '\x03'));
    }
    SceneReader in(file.Bytes());
    EXPECT_EQ(in.Points(), (Points{{1, 2, 3}, {4, 5, 6}}));
    // Properties with attribute names create no arrays here, since their types give no values to
    // store.
    EXPECT_EQ(in.Main().normals, nullptr);
    EXPECT_EQ(in.Main().texCoords, nullptr);
    EXPECT_TRUE(in.Warnings().empty());
  }
}

TEST(ElementReadersAscii, AnIndexThatSpellsNoNumberIsZero) {
  PlyWriter file(PlyEncoding::Ascii);
  file.Declare("element face 1").Declare("property list uchar int vertex_indices");
  // Written raw because Put takes numbers. "abc" still uses up its place in the list, so 7 remains
  // the third index.
  file.Raw("3 5 abc 7\n");
  SceneReader in(file.Bytes());
  EXPECT_EQ(in.Faces(), (Faces{{5, 0, 7}}));
}

}  // namespace
