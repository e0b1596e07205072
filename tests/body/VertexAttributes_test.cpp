// Tests - the vertex element's normals, colours and texture coordinates, kept beside the points, in every
// encoding.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SceneReader.h"
#include "support/CapturedStdout.h"

namespace {

using Rows = std::vector<std::vector<float>>;

// An attribute array as rows of its components; "absent" tells a null array
// from an empty one.
struct Attribute {
  // False stands for a null array. True with no rows is an array that exists but holds no items,
  // which is what a file cut before its first complete vertex must give.
  bool present = false;
  Rows rows;
  // Floats compare with ==, so -0 equals 0 and a NaN equals nothing. Tests that need the exact
  // bits go through Bits() instead.
  bool operator==(const Attribute& other) const { return present == other.present && rows == other.rows; }
};
// GoogleTest finds this overload by argument-dependent lookup and uses it for the values in a
// failed EXPECT_EQ.
void PrintTo(const Attribute& a, std::ostream* os) {
  if (!a.present) {
    *os << "absent";
    return;
  }
  *os << ::testing::PrintToString(a.rows);
}
const Attribute kAbsent;
Attribute Held(Rows rows) { return {true, std::move(rows)}; }

struct Attributes {
  Attribute normals, colours, texCoords;
};

// Copies the object's three arrays into comparable rows, one row per item. The component order is
// fixed here as x y z, red green blue alpha and u v, and the expected rows in the tests are
// written in that order, whatever the order of the properties in the file. A null array leaves its
// Attribute equal to kAbsent.
Attributes AttributesOf(const pObject& object) {
  Attributes a;
  if (object.normals) {
    a.normals.present = true;
    for (std::int32_t i = 0; i < object.normals->CountItems(); ++i) {
      const pVector3& n = (*object.normals)[i];
      a.normals.rows.push_back({n.x, n.y, n.z});
    }
  }
  if (object.colours) {
    a.colours.present = true;
    for (std::int32_t i = 0; i < object.colours->CountItems(); ++i) {
      const pColour& c = (*object.colours)[i];
      a.colours.rows.push_back({c.red, c.green, c.blue, c.alpha});
    }
  }
  if (object.texCoords) {
    a.texCoords.present = true;
    for (std::int32_t i = 0; i < object.texCoords->CountItems(); ++i) {
      const pTexCoord& t = (*object.texCoords)[i];
      a.texCoords.rows.push_back({t.u, t.v});
    }
  }
  return a;
}

// Comparing bits makes a difference in the last place count, and tells -0 from 0. memcpy reads the
// representation without breaking the aliasing rules.
std::uint32_t Bits(float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// The parameter is the encoding, which each TEST_P body hands to its PlyWriter, so one set of
// expected values serves every encoding.
class VertexAttributes : public ::testing::TestWithParam<PlyEncoding> {
protected:
  bool Ascii() const { return GetParam() == PlyEncoding::Ascii; }
};

PLY_ALL_ENCODINGS(VertexAttributes);

// Each name, in any order and in part: the components no property names
// take 0, alpha 1; names spelled otherwise are passed over.
TEST_P(VertexAttributes, EachNameFillsItsComponent) {
  const struct {
    const char* label;
    // The value follows the position in this list, not the component. For normal_z, normal_x,
    // normal_y the file holds 0.25, 0.5, 0.75, so the row in x y z order is 0.5, 0.75, 0.25.
    // Multiples of a quarter are exact in a float, so the rows can be compared with ==.
    std::vector<const char*> names;  // floats of 0.25, 0.5, 0.75 and 1 in turn
    Attribute normals, colours, texCoords;
    // Expected colourAlpha: whether the file names an alpha, as opposed to alpha being filled in
    // with 1. It is compared only in cases that expect colours.
    bool alpha;
  } cases[] = {
      {"nx ny nz", {"nx", "ny", "nz"}, Held({{0.25f, 0.5f, 0.75f}}), kAbsent, kAbsent, false},
      {"normal_z normal_x normal_y",
       {"normal_z", "normal_x", "normal_y"},
       Held({{0.5f, 0.75f, 0.25f}}),
       kAbsent,
       kAbsent,
       false},
      {"red green blue", {"red", "green", "blue"}, kAbsent, Held({{0.25f, 0.5f, 0.75f, 1}}), kAbsent, false},
      {"alpha blue green red",
       {"alpha", "blue", "green", "red"},
       kAbsent,
       Held({{1, 0.75f, 0.5f, 0.25f}}),
       kAbsent,
       true},
      {"diffuse_red diffuse_green diffuse_blue",
       {"diffuse_red", "diffuse_green", "diffuse_blue"},
       kAbsent,
       Held({{0.25f, 0.5f, 0.75f, 1}}),
       kAbsent,
       false},
      {"u v", {"u", "v"}, kAbsent, kAbsent, Held({{0.25f, 0.5f}}), false},
      {"t s", {"t", "s"}, kAbsent, kAbsent, Held({{0.5f, 0.25f}}), false},
      {"texture_u texture_v", {"texture_u", "texture_v"}, kAbsent, kAbsent, Held({{0.25f, 0.5f}}), false},
      {"texture_s texture_t", {"texture_s", "texture_t"}, kAbsent, kAbsent, Held({{0.25f, 0.5f}}), false},
      {"ny alone", {"ny"}, Held({{0, 0.25f, 0}}), kAbsent, kAbsent, false},
      {"green alone", {"green"}, kAbsent, Held({{0, 0.25f, 0, 1}}), kAbsent, false},
      {"alpha alone", {"alpha"}, kAbsent, Held({{0, 0, 0, 0.25f}}), kAbsent, true},
      {"texture_t alone", {"texture_t"}, kAbsent, kAbsent, Held({{0, 0.25f}}), false},
      {"all three among other properties",
       {"s", "nx", "quality", "red", "t"},
       Held({{0.5f, 0, 0}}),
       Held({{1, 0, 0, 1}}),
       Held({{0.25f, 1.25f}}),
       false},
      {"other spellings",
       {"NX", "Red", "U", "normal", "texture_w", "diffuse_alpha"},
       kAbsent,
       kAbsent,
       kAbsent,
       false},
      {"positions only", {}, kAbsent, kAbsent, kAbsent, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    PlyWriter file(GetParam());
    file.Declare("element vertex 2").Declare("property float x").Declare("property float y");
    // The names under test sit between y and z, so an attribute that took too much or too little
    // data would also spoil the z of 9 checked below.
    for (const char* name : c.names) file.Declare(std::string("property float ") + name);
    file.Declare("property float z");
    for (int i = 0; i < 2; ++i) {
      file.Put("float", 7).Put("float", 8);
      for (std::size_t p = 0; p < c.names.size(); ++p) file.Put("float", 0.25 * double(p + 1));
      file.Put("float", 9).EndLine();
    }
    SceneReader in(file.Bytes());
    // Both vertices are written with the same numbers, so the one expected row is doubled. An
    // absent attribute has no rows and stays absent.
    const auto twice = [](Attribute a) {
      if (!a.rows.empty()) a.rows.push_back(a.rows[0]);
      return a;
    };
    const Attributes got = AttributesOf(in.Main());
    EXPECT_EQ(got.normals, twice(c.normals));
    EXPECT_EQ(got.colours, twice(c.colours));
    EXPECT_EQ(got.texCoords, twice(c.texCoords));
    // Without a colour array, precision and alpha are left unchecked. Every property here is a
    // float, so the precision expected is CORVEL_COLOUR_FLOAT.
    if (c.colours.present) {
      EXPECT_EQ(in.Main().colourAlpha, c.alpha);
      EXPECT_EQ(in.Main().colourPrecision, CORVEL_COLOUR_FLOAT);
    }
    EXPECT_EQ(in.Points(), (ScenePoints{{7, 8, 9}, {7, 8, 9}}));
  }
}

// Integer colour components are scaled by their type's maximum, the one
// division float(v) / float(max); floating-point ones are kept, a double
// rounded to float. Only colours are scaled.
TEST_P(VertexAttributes, IntegerColoursAreScaledByTheirTypesMaximum) {
  const struct {
    // The header word and the writer's name differ for aliases: uint8 is declared in the header,
    // but its data is put as uchar.
    const char* word;  // in the header
    const char* type;  // as the test writer spells it
    double max;        // 0: not scaled
    // The uint row stops at 2147483647 because ASCII integers scan as signed and saturate there;
    // the full uint maximum has a binary-only test below. Negative values are not clamped at -1: a
    // char of -128 gives -128/127.
    std::vector<double> values;
    // Only uchar and ushort expect an integer precision. The signed types and the 32-bit ones are
    // scaled too, but are reported as CORVEL_COLOUR_FLOAT.
    std::int32_t precision;
  } cases[] = {
      {"uchar", "uchar", 255, {0, 1, 51, 128, 254, 255}, CORVEL_COLOUR_8BIT},
      {"uint8", "uchar", 255, {7, 200}, CORVEL_COLOUR_8BIT},
      {"char", "char", 127, {-128, -127, -1, 0, 1, 100, 127}, CORVEL_COLOUR_FLOAT},
      {"ushort", "ushort", 65535, {0, 1, 257, 32768, 65535}, CORVEL_COLOUR_16BIT},
      {"uint16", "ushort", 65535, {1000}, CORVEL_COLOUR_16BIT},
      {"short", "short", 32767, {-32768, -1, 0, 12345, 32767}, CORVEL_COLOUR_FLOAT},
      {"int", "int", 2147483647, {-2147483648.0, -5, 0, 1, 1000000, 2147483647}, CORVEL_COLOUR_FLOAT},
      {"uint", "uint", 4294967295.0, {0, 1, 123456789, 2147483647}, CORVEL_COLOUR_FLOAT},
      {"float", "float", 0, {0, 0.5, 1.5, -0.25, 0.1}, CORVEL_COLOUR_FLOAT},
      {"double", "double", 0, {0.1, 1.0 / 3, 2.5, 1e-50}, CORVEL_COLOUR_FLOAT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    PlyWriter file(GetParam());
    file.Declare("element vertex " + std::to_string(c.values.size()));
    // The same number is stored as a colour and as a normal, so each row shows the scaled value in
    // red and the plain decoded one in nx.
    file.Declare(std::string("property ") + c.word + " red")
        .Declare(std::string("property ") + c.word + " nx");
    for (double value : c.values) file.Put(c.type, value).Put(c.type, value).EndLine();
    SceneReader in(file.Bytes());
    const pObject& object = in.Main();
    // These checks must be fatal, since the loop below dereferences both arrays and indexes them
    // by the number of values.
    ASSERT_TRUE(object.colours && object.normals);
    ASSERT_EQ(object.colours->CountItems(), std::int32_t(c.values.size()));
    ASSERT_EQ(object.normals->CountItems(), std::int32_t(c.values.size()));
    EXPECT_EQ(object.colourPrecision, c.precision);
    EXPECT_FALSE(object.colourAlpha);
    for (std::size_t i = 0; i < c.values.size(); ++i) {
      SCOPED_TRACE(c.values[i]);
      const float decoded = float(c.values[i]);
      // Both operands are rounded to float before the division. For int, 2147483647 and its
      // maximum both become 2147483648, so the result is exactly 1; for uint the divisor becomes
      // 4294967296, so 2147483647 gives exactly 0.5. Dividing in double and rounding afterwards
      // could differ in the last bit.
      const float expected = c.max > 0 ? decoded / float(c.max) : decoded;
      EXPECT_EQ(Bits((*object.colours)[std::int32_t(i)].red), Bits(expected));
      EXPECT_EQ(Bits((*object.normals)[std::int32_t(i)].x), Bits(decoded));
    }
  }
}

// ASCII is left out because the word 4294967295 saturates at the int maximum there. In binary,
// value and divisor both round to 4294967296, which gives exactly 1.
TEST(VertexAttributesBinary, TheLargestUintIsOne) {
  for (PlyEncoding encoding : {PlyEncoding::BigEndian, PlyEncoding::LittleEndian}) {
    SCOPED_TRACE(EncodingName(encoding));
    PlyWriter file(encoding);
    file.Declare("element vertex 1").Declare("property uint blue");
    file.Put("uint", 4294967295.0);
    SceneReader in(file.Bytes());
    ASSERT_TRUE(in.Main().colours);
    EXPECT_EQ((*in.Main().colours)[0].blue, 1.0f);
  }
}

// The precision is an integer type's when every component present has that
// type; each value, and so its type, is the last of its name's.
TEST_P(VertexAttributes, ColourPrecisionIsOneTypeForEveryComponent) {
  const struct {
    const char* label;
    std::vector<std::pair<const char*, const char*>> properties;  // type, name; each holds 51
    std::int32_t precision;
    bool alpha;
    // The stored 51 shows which type scaled it: 51/255 is 0.2 for uchar, 51/65535 for ushort, and
    // a float red stays 51. Where red is named twice, this tells which property won.
    float red;
  } cases[] = {
      {"uchar red green blue",
       {{"uchar", "red"}, {"uchar", "green"}, {"uchar", "blue"}},
       CORVEL_COLOUR_8BIT,
       false,
       0.2f},
      {"uchar with alpha", {{"uchar", "red"}, {"uchar", "alpha"}}, CORVEL_COLOUR_8BIT, true, 0.2f},
      {"ushort diffuse colours",
       {{"ushort", "diffuse_red"}, {"ushort", "diffuse_blue"}},
       CORVEL_COLOUR_16BIT,
       false,
       51.0f / 65535.0f},
      {"uchar and ushort", {{"uchar", "red"}, {"ushort", "green"}}, CORVEL_COLOUR_FLOAT, false, 0.2f},
      {"uchar with a float alpha", {{"uchar", "red"}, {"float", "alpha"}}, CORVEL_COLOUR_FLOAT, true, 0.2f},
      {"a float red, then a uchar one",
       {{"float", "red"}, {"uchar", "red"}},
       CORVEL_COLOUR_8BIT,
       false,
       0.2f},
      {"a uchar red, then a float one", {{"uchar", "red"}, {"float", "red"}}, CORVEL_COLOUR_FLOAT, false, 51},
      {"red and diffuse_red: the last",
       {{"uchar", "red"}, {"ushort", "diffuse_red"}},
       CORVEL_COLOUR_16BIT,
       false,
       51.0f / 65535.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    PlyWriter file(GetParam());
    file.Declare("element vertex 1");
    for (const auto& property : c.properties)
      file.Declare(std::string("property ") + property.first + " " + property.second);
    // Data goes in declaration order after the whole header, and a repeated name has its own value
    // in the data, so both have to be read even though only the last is kept.
    for (const auto& property : c.properties) file.Put(property.first, 51);
    file.EndLine();
    SceneReader in(file.Bytes());
    ASSERT_TRUE(in.Main().colours);
    EXPECT_EQ(in.Main().colourPrecision, c.precision);
    EXPECT_EQ(in.Main().colourAlpha, c.alpha);
    // Scaling goes by each component's own type, not by the common precision: a uchar red beside a
    // float alpha is still 0.2, although the precision is CORVEL_COLOUR_FLOAT.
    EXPECT_EQ((*in.Main().colours)[0].red, c.red);
  }
}

// An ASCII word beyond its colour type's range is brought into it first, so
// an 8- or 16-bit colour always writes back as the integer it reads as.
TEST(VertexAttributesAscii, ColourWordsOutsideTheirTypesRangeAreSaturated) {
  PlyWriter file(PlyEncoding::Ascii);
  file.Declare("element vertex 3")
      .Declare("property uchar red")
      .Declare("property ushort green")
      .Declare("property char blue")
      .Declare("property uchar alpha");
  // Words run red, green, blue, alpha. In the first row 300, 70000 and 200 come down to 255, 65535
  // and 127, so each scales to 1, and -5 comes up to 0. In the second, -300 becomes -128, and 1e3
  // stops at the letter and reads as 1. In the last, 2.9 stops at the point and reads as 2.
  file.Raw("300 70000 200 -5\n-1 -70000 -300 1e3\n255 65535 127 2.9\n");
  SceneReader in(file.Bytes());
  const Attributes got = AttributesOf(in.Main());
  EXPECT_EQ(got.colours,
            Held({{1, 1, 1, 0}, {0, 0, -128.0f / 127.0f, 1.0f / 255.0f}, {1, 1, 1, 2.0f / 255.0f}}));
  // Three different integer types share the colour here, so no single integer precision applies.
  EXPECT_EQ(in.Main().colourPrecision, CORVEL_COLOUR_FLOAT);
}

// Data read in part keeps no attribute item of the instance it ends in:
// every array holds as many items as the points, whatever the cut.
TEST_P(VertexAttributes, ACutAtEveryOffsetKeepsOneItemPerPoint) {
  PlyWriter file(GetParam());
  // Attributes lie on both sides of the list and of the coordinates. A cut can thus fall after red
  // and nx have been read but before s, alpha or z, which is where the arrays could come to differ
  // in length.
  file.Declare("element vertex 3")
      .Declare("property uchar x")
      .Declare("property uchar red")
      .Declare("property float nx")
      .Declare("property short y")
      .Declare("property list uchar int extra")
      .Declare("property float z")
      .Declare("property uchar s")
      .Declare("property uchar alpha");
  file.Declare("element face 1").Declare("property list uchar int vertex_indices");
  Rows normals, colours, texCoords;
  for (int v = 0; v < 3; ++v) {
    // The last value on this line is the list's count. It equals v, so the three vertices hold
    // lists of 0, 1 and 2 items and differ in length.
    file.Put("uchar", v).Put("uchar", 5 + v).Put("float", v + 1).Put("short", 2).Put("uchar", v);
    for (int i = 0; i < v; ++i) file.Put("int", i);
    file.Put("float", 3).Put("uchar", 4 + v).Put("uchar", 9).EndLine();
    // These rows describe the complete file; a cut file is compared with as many of the leading
    // ones as it has points. Components that no property names are 0.
    normals.push_back({float(v + 1), 0, 0});
    colours.push_back({float(5 + v) / 255.0f, 0, 0, 9.0f / 255.0f});
    texCoords.push_back({float(4 + v), 0});
  }
  file.Put("uchar", 3).Put("int", 0).Put("int", 1).Put("int", 2).EndLine();
  const std::string& body = file.Body();
  // The loop includes both ends: no data at all, and the whole body.
  for (std::size_t cut = 0; cut <= body.size(); ++cut) {
    SCOPED_TRACE("cut at " + std::to_string(cut) + " of " + std::to_string(body.size()));
    SceneReader in(file.Header() + body.substr(0, cut));
    // The number of points is taken from the reader itself, so the test demands that the arrays
    // agree with the points, not that a given cut yields a given number.
    const std::size_t points = in.Points().size();
    const Attributes got = AttributesOf(in.Main());
    EXPECT_EQ(got.normals, Held(Rows(normals.begin(), normals.begin() + std::ptrdiff_t(points))));
    EXPECT_EQ(got.colours, Held(Rows(colours.begin(), colours.begin() + std::ptrdiff_t(points))));
    EXPECT_EQ(got.texCoords, Held(Rows(texCoords.begin(), texCoords.begin() + std::ptrdiff_t(points))));
    // Precision and alpha are expected even at cut 0, where no colour has been read: they follow
    // from the declared properties, not from the values.
    EXPECT_EQ(in.Main().colourPrecision, CORVEL_COLOUR_8BIT);
    EXPECT_TRUE(in.Main().colourAlpha);
  }
}

// A later vertex element replaces the points and the attributes; those it
// lacks are dropped.
TEST_P(VertexAttributes, ALaterVertexElementReplacesTheAttributes) {
  PlyWriter file(GetParam());
  file.Declare("element vertex 2").Declare("property float x").Declare("property float nx");
  file.Declare("property uchar red");
  // Only x is common to both elements. The second has no normal, adds a texture coordinate, and
  // names green where the first named red.
  file.Declare("element vertex 1").Declare("property float x").Declare("property float u");
  file.Declare("property ushort green");
  file.Put("float", 1).Put("float", 0.5).Put("uchar", 255).EndLine();
  file.Put("float", 2).Put("float", 0.5).Put("uchar", 255).EndLine();
  file.Put("float", 3).Put("float", 0.75).Put("ushort", 65535).EndLine();
  SceneReader in(file.Bytes());
  const Attributes got = AttributesOf(in.Main());
  EXPECT_EQ(in.Points(), (ScenePoints{{3, 0, 0}}));
  EXPECT_EQ(got.normals, kAbsent);
  // Red is 0, not the 1 that 255 gave in the first element, so nothing carries over between the
  // two. Green is 65535/65535, and alpha takes its default of 1.
  EXPECT_EQ(got.colours, Held({{0, 1, 0, 1}}));
  EXPECT_EQ(got.texCoords, Held({{0.75f, 0}}));
  EXPECT_EQ(in.Main().colourPrecision, CORVEL_COLOUR_16BIT);
}

// A list under an attribute's name is no attribute: it is passed over
// without a word, unlike a list under a coordinate's name.
TEST_P(VertexAttributes, AListUnderAnAttributesNameIsPassedOver) {
  PlyWriter file(GetParam());
  file.Declare("element vertex 2")
      .Declare("property list uchar float nx")
      .Declare("property float ny")
      .Declare("property list uchar uchar red")
      .Declare("property float x");
  for (int v = 0; v < 2; ++v) {
    file.Put("uchar", 2).Put("float", 9).Put("float", 9).Put("float", 0.5);
    // x is stored behind both lists and differs per vertex, so the points come out right only if
    // each list was passed over at its exact length.
    file.Put("uchar", 1).Put("uchar", 200).Put("float", v).EndLine();
  }
  // The capture has to be in place before the reader is constructed, or output made while the file
  // is being read would escape it.
  CapturedStdout printed;
  SceneReader in(file.Bytes());
  EXPECT_EQ(printed.Text(), "");
  const Attributes got = AttributesOf(in.Main());
  EXPECT_EQ(got.normals, Held({{0, 0.5f, 0}, {0, 0.5f, 0}}));
  EXPECT_EQ(got.colours, kAbsent);
  EXPECT_EQ(in.Points(), (ScenePoints{{0, 0, 0}, {1, 0, 0}}));
}

// A complete file sizes each attribute array once, exactly.
TEST_P(VertexAttributes, ArraysAreSizedExactlyForACompleteFile) {
  PlyWriter file(GetParam());
  file.Declare("element vertex 3").Declare("property float x").Declare("property float nz");
  file.Declare("property uchar blue").Declare("property float v");
  for (int v = 0; v < 3; ++v) file.Put("float", v).Put("float", 1).Put("uchar", 2).Put("float", 3).EndLine();
  SceneReader in(file.Bytes());
  const pObject& object = in.Main();
  ASSERT_TRUE(object.normals && object.colours && object.texCoords);
  // alloc is the room an array has, not the number of its items. An array that had grown by steps
  // could hold the same 3 items with room to spare, which CountItems() alone would not show.
  EXPECT_EQ(object.normals->alloc, 3);
  EXPECT_EQ(object.colours->alloc, 3);
  EXPECT_EQ(object.texCoords->alloc, 3);
  EXPECT_EQ(object.texCoords->CountItems(), 3);
}

}  // namespace
