// Tests - the document a read keeps: every property in its own type, by name, as the file has it.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PlyDocument.h"
#include "header/NumberScan.h"
#include "pScene.h"
#include "support/CapturedStdout.h"
#include "support/MemoryReader.h"
#include "support/PlyWriter.h"

namespace {

using ostrel::PlyType;

// A whole parse, as the host runs it, and the document it hands over.
struct Read {
  explicit Read(const std::string& bytes, std::vector<ostrel::PlyRequest> requests = {}) : in(bytes) {
    in.reader.SetRequests(std::move(requests));
    EXPECT_EQ(in.reader.Parse(), 0);
    scene = static_cast<pScene*>(in.reader.result);
    document = scene ? scene->document.get() : nullptr;
  }
  MemoryReader in;
  pScene* scene = nullptr;
  const ostrel::PlyDocument* document = nullptr;
};

class DocumentColumns : public ::testing::TestWithParam<PlyEncoding> {
protected:
  PlyWriter file{GetParam()};
};

PLY_ALL_ENCODINGS(DocumentColumns);

// A scan's extra properties, per-face values and an element the scene has
// no use for are all kept, each in its declared type.
TEST_P(DocumentColumns, EveryPropertyInItsOwnType) {
  file.Declare("element vertex 2")
      .Declare("property float x")
      .Declare("property float y")
      .Declare("property float z")
      .Declare("property ushort intensity")
      .Declare("property char label")
      .Declare("property uint id")
      .Declare("property double confidence");
  file.Declare("element face 1")
      .Declare("property list uchar int vertex_indices")
      .Declare("property uchar red");
  file.Declare("element camera 1").Declare("property int view").Declare("property list ushort float params");
  file.Put("float", 1).Put("float", 2).Put("float", 3).Put("ushort", 65535).Put("char", -7);
  file.Put("uint", 4000000000.0).Put("double", 0.1).EndLine();
  file.Put("float", 4).Put("float", 5).Put("float", 6).Put("ushort", 9).Put("char", 127);
  file.Put("uint", 1).Put("double", -2.5e300).EndLine();
  file.Put("uchar", 3).Put("int", 0).Put("int", 1).Put("int", -1).Put("uchar", 200).EndLine();
  file.Put("int", -9).Put("ushort", 2).Put("float", 0.5).Put("float", -8).EndLine();
  const Read read(file.Bytes());
  ASSERT_NE(read.document, nullptr);
  const ostrel::PlyDocument& doc = *read.document;

  const auto intensity = doc.Scalar("vertex", "intensity");
  ASSERT_TRUE(intensity.ok()) << intensity.error();
  EXPECT_EQ(intensity.type(), PlyType::UShort);
  ASSERT_EQ(intensity.As<std::uint16_t>().size(), 2u);
  ASSERT_NE(intensity.As<std::uint16_t>().data(), nullptr);
  EXPECT_EQ(intensity.As<std::uint16_t>()[0], 65535);
  EXPECT_EQ(intensity.As<std::uint16_t>()[1], 9);
  EXPECT_TRUE(intensity.As<float>().empty());  // not its type
  EXPECT_EQ(doc.Scalar("vertex", "label").As<std::int8_t>()[0], -7);
  EXPECT_EQ(doc.Scalar("vertex", "id").As<std::uint32_t>()[0], 4000000000u);
  EXPECT_EQ(doc.Scalar("vertex", "confidence").As<double>()[0], 0.1);
  EXPECT_EQ(doc.Scalar("vertex", "confidence").Double(1), -2.5e300);
  EXPECT_EQ(doc.Scalar("vertex", "label").ToDouble(), (std::vector<double>{-7, 127}));

  // Float coordinates are the scene's points, viewed in place.
  const auto y = doc.Scalar("vertex", "y");
  EXPECT_TRUE(y.SharedWithScene());
  EXPECT_EQ(y.As<float>().data(), nullptr);
  EXPECT_EQ(y.As<float>()[1], 5.0f);
  ASSERT_NE(y.Bytes(), nullptr);
  float second = 0;
  std::memcpy(&second, y.Bytes() + y.Stride(), sizeof second);
  EXPECT_EQ(second, 5.0f);

  const auto indices = doc.List("face", "vertex_indices");
  ASSERT_TRUE(indices.ok()) << indices.error();
  EXPECT_EQ(indices.countType(), PlyType::UChar);
  EXPECT_EQ(indices.itemType(), PlyType::Int);
  ASSERT_EQ(indices.size(), 1u);
  ASSERT_EQ(indices.Count(0), 3u);
  EXPECT_EQ(indices.Items<std::int32_t>(0)[2], -1);
  EXPECT_EQ(doc.Scalar("face", "red").As<std::uint8_t>()[0], 200);

  const auto params = doc.List("camera", "params");
  ASSERT_TRUE(params.ok()) << params.error();
  ASSERT_NE(params.Offsets(), nullptr);
  EXPECT_EQ(params.Offsets()[1], 2u);
  EXPECT_EQ(params.Items<float>(0)[1], -8.0f);
  EXPECT_EQ(doc.Scalar("camera", "view").As<std::int32_t>()[0], -9);

  const auto& elements = doc.Elements();
  ASSERT_EQ(elements.size(), 3u);
  EXPECT_EQ(elements[2].name, "camera");
  EXPECT_EQ(elements[2].read, 1);
  EXPECT_TRUE(elements[0].properties[0].sceneUses);
  EXPECT_FALSE(elements[0].properties[3].sceneUses);
}

// Double coordinates keep every bit in the document; the scene rounds them
// once to float, as it always has.
TEST_P(DocumentColumns, DoublesStayDouble) {
  file.Declare("element vertex 2")
      .Declare("property double x")
      .Declare("property double y")
      .Declare("property double z");
  const double values[] = {499995.123456789, 4100000.987654321, 100.25, -0.1, 4099999.000000001, 3};
  for (double v : values) file.Put("double", v);
  const Read read(file.Bytes());
  ASSERT_NE(read.document, nullptr);
  const auto y = read.document->Scalar("vertex", "y");
  ASSERT_EQ(y.type(), PlyType::Double);
  EXPECT_FALSE(y.SharedWithScene());
  EXPECT_EQ(y.As<double>()[0], values[1]);
  EXPECT_EQ(y.As<double>()[1], values[4]);
  const pPoint3& point = (*read.scene->objects[0]->vertices)[1];
  EXPECT_EQ(point.y, float(values[4]));
}

// Whatever is asked that the document lacks gives an empty view and says why.
TEST_P(DocumentColumns, MissingNamesGiveEmptyViewsWithAReason) {
  file.Declare("element vertex 1").Declare("property float x").Declare("property list uchar int l");
  file.Put("float", 1).Put("uchar", 1).Put("int", 5).EndLine();
  const Read read(file.Bytes());
  ASSERT_NE(read.document, nullptr);
  const ostrel::PlyDocument& doc = *read.document;
  const struct {
    ostrel::PlyScalarView view;
    const char* error;
  } scalars[] = {{doc.Scalar("camera", "x"), "no element \"camera\""},
                 {doc.Scalar("vertex", "w"), "element vertex has no property \"w\""},
                 {doc.Scalar("vertex", "l"), "vertex l is a list"},
                 {doc.Scalar(7, 0), "no such property"}};
  for (const auto& c : scalars) {
    EXPECT_FALSE(c.view.ok());
    EXPECT_EQ(c.view.error(), c.error);
    EXPECT_EQ(c.view.size(), 0u);
    EXPECT_TRUE(c.view.As<float>().empty());
  }
  const auto notList = doc.List("vertex", "x");
  EXPECT_EQ(notList.error(), "vertex x is not a list");
  EXPECT_EQ(notList.size(), 0u);
  EXPECT_EQ(doc.FindElement("face"), nullptr);
}

// Only what is asked for is kept; the scene is made as always.
TEST_P(DocumentColumns, RequestedPropertiesAloneAreKept) {
  file.Declare("element vertex 2")
      .Declare("property float x")
      .Declare("property float y")
      .Declare("property float z")
      .Declare("property float a")
      .Declare("property float b");
  file.Declare("element face 1").Declare("property list uchar int vertex_indices");
  file.Declare("element extra 1").Declare("property int q");
  for (int i = 0; i < 2; ++i)
    file.Put("float", i).Put("float", 1).Put("float", 2).Put("float", 10 + i).Put("float", 20).EndLine();
  file.Put("uchar", 3).Put("int", 0).Put("int", 1).Put("int", 1).EndLine();
  file.Put("int", 5).EndLine();
  const Read read(file.Bytes(), {{"vertex", {"x", "a"}}, {"extra", {}}});
  ASSERT_NE(read.document, nullptr);
  const ostrel::PlyDocument& doc = *read.document;
  EXPECT_EQ(doc.Scalar("vertex", "a").As<float>()[1], 11.0f);
  EXPECT_TRUE(doc.Scalar("vertex", "x").ok());
  EXPECT_EQ(doc.Scalar("vertex", "b").error(), "vertex b: not requested");
  EXPECT_EQ(doc.Scalar("vertex", "y").error(), "vertex y: not requested");
  EXPECT_EQ(doc.List("face", "vertex_indices").error(), "face vertex_indices: not requested");
  EXPECT_EQ(doc.Scalar("extra", "q").As<std::int32_t>()[0], 5);
  EXPECT_EQ(read.scene->objects[0]->faces.CountItems(), 1);
  EXPECT_EQ(read.scene->objects[0]->vertices->CountItems(), 2);
  // One float column of its own: a; x is the scene's; q one int.
  EXPECT_EQ(doc.OwnedBytes(), 2 * sizeof(float) + sizeof(std::int32_t));
}

// A file cut inside an element keeps the instances read in full; the
// elements behind the cut hold none.
TEST_P(DocumentColumns, ACutFileKeepsWhatWasReadInFull) {
  file.Declare("element vertex 3").Declare("property float x").Declare("property short s");
  file.Declare("element edge 2").Declare("property int a");
  file.Put("float", 1).Put("short", -1).EndLine();
  file.Put("float", 2).Put("short", -2).EndLine();
  file.Put("float", 3);
  std::string bytes = file.Bytes();
  CapturedStdout printed;
  const Read read(bytes);
  ASSERT_NE(read.document, nullptr);
  const auto& elements = read.document->Elements();
  EXPECT_EQ(elements[0].count, 3);
  EXPECT_EQ(elements[0].read, 2);
  EXPECT_EQ(read.document->Scalar("vertex", "s").ToDouble(), (std::vector<double>{-1, -2}));
  EXPECT_EQ(read.document->Scalar("vertex", "x").size(), 2u);
  EXPECT_EQ(elements[1].read, 0);
}

// A later vertex element replaces the points: the earlier one's coordinates,
// which viewed them, are copied out first.
// Colour components the scene holds on its 0..1 scale, and normals, come
// back as the file has them, also once copied out of the scene.
TEST_P(DocumentColumns, AttributesTheSceneHoldsComeBackAsTheFileHasThem) {
  file.Declare("element vertex 3")
      .Declare("property float nx")
      .Declare("property uchar red")
      .Declare("property short green")
      .Declare("property ushort blue")
      .Declare("property int alpha");
  const double values[][5] = {{0.25, 0, -32768, 65535, -5},
                              {-1e-30, 255, 32767, 0, 2147483647},
                              {3, 7, -1, 1234, 0}};
  for (const auto& v : values)
    file.Put("float", v[0])
        .Put("uchar", v[1])
        .Put("short", v[2])
        .Put("ushort", v[3])
        .Put("int", v[4])
        .EndLine();
  file.Declare("element vertex 0").Declare("property float x");
  const Read read(file.Bytes());
  ASSERT_NE(read.document, nullptr);
  const ostrel::PlyDocument& doc = *read.document;
  // The second vertex element replaced the scene's arrays: these are copies.
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(doc.Scalar(0, 0).As<float>()[i], float(values[i][0]));
    EXPECT_EQ(doc.Scalar(0, 1).As<std::uint8_t>()[i], values[i][1]);
    EXPECT_EQ(doc.Scalar(0, 2).As<std::int16_t>()[i], values[i][2]);
    EXPECT_EQ(doc.Scalar(0, 3).As<std::uint16_t>()[i], values[i][3]);
    EXPECT_EQ(doc.Scalar(0, 4).As<std::int32_t>()[i], values[i][4]);
  }
  // Read alone, the same values are viewed in the scene's arrays.
  PlyWriter alone(GetParam());
  alone.Declare("element vertex 1").Declare("property uchar red").Declare("property short green");
  alone.Put("uchar", 254).Put("short", -300).EndLine();
  const Read one(alone.Bytes());
  ASSERT_NE(one.document, nullptr);
  const auto red = one.document->Scalar("vertex", "red");
  EXPECT_TRUE(red.SharedWithScene());
  EXPECT_EQ(red.As<std::uint8_t>()[0], 254);
  EXPECT_EQ(red.Double(0), 254);
  EXPECT_EQ(red.As<std::uint8_t>().data(), nullptr);
  EXPECT_EQ(red.Bytes(), nullptr);  // on the scene's 0..1 scale, not in its own type
  EXPECT_EQ(one.document->Scalar("vertex", "green").As<std::int16_t>()[0], -300);
}

// The faces' indices are viewed in the scene's faces when each instance
// made one face holding the file's values; otherwise (a negative count that
// made none, a uint index beyond the scene's range) they are read anew.
TEST_P(DocumentColumns, FaceIndicesAsTheFileHasThem) {
  const struct {
    const char* countType;
    const char* itemType;
    std::vector<std::vector<double>> lists;  // count first
    bool shared;
  } cases[] = {
      {"uchar", "int", {{3, 0, 1, -2}, {2, 5, 6}}, true},
      {"uchar", "uint", {{3, 0, 1, 2}, {1, 7}}, true},
      {"char", "int", {{3, 0, 1, 2}, {-1}, {2, 5, 6}}, false},
      {"uchar", "uint", {{3, 0, 4000000000.0, 2}, {1, 2147483647}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.countType) + " " + c.itemType);
    PlyWriter file(GetParam());
    file.Declare("element face " + std::to_string(c.lists.size()))
        .Declare(std::string("property list ") + c.countType + " " + c.itemType + " vertex_indices")
        .Declare("property uchar flags");
    for (const auto& list : c.lists) {
      file.Put(c.countType, list[0]);
      for (std::size_t k = 1; k < list.size(); ++k) file.Put(c.itemType, list[k]);
      file.Put("uchar", 9).EndLine();
    }
    const Read read(file.Bytes());
    ASSERT_NE(read.document, nullptr);
    const auto indices = read.document->List("face", "vertex_indices");
    ASSERT_TRUE(indices.ok()) << indices.error();
    EXPECT_EQ(indices.SharedWithScene(), c.shared);
    ASSERT_EQ(indices.size(), c.lists.size());
    for (std::size_t i = 0; i < c.lists.size(); ++i) {
      const std::size_t n = c.lists[i][0] > 0 ? std::size_t(c.lists[i][0]) : 0;
      ASSERT_EQ(indices.Count(i), n);
      for (std::size_t k = 0; k < n; ++k) EXPECT_EQ(indices.ItemDouble(i, k), c.lists[i][k + 1]);
    }
    EXPECT_EQ(read.document->Scalar("face", "flags").As<std::uint8_t>()[c.lists.size() - 1], 9);
  }
}

TEST_P(DocumentColumns, ALaterVertexElementLeavesTheEarlierOnesValues) {
  file.Declare("element vertex 2").Declare("property float x");
  file.Declare("element vertex 1").Declare("property float x");
  file.Put("float", 1).EndLine().Put("float", 2).EndLine().Put("float", 9).EndLine();
  const Read read(file.Bytes());
  ASSERT_NE(read.document, nullptr);
  const auto first = read.document->Scalar(0, 0);
  EXPECT_FALSE(first.SharedWithScene());
  EXPECT_EQ(first.ToDouble(), (std::vector<double>{1, 2}));
  EXPECT_TRUE(read.document->Scalar(1, 0).SharedWithScene());
  EXPECT_EQ(read.document->Scalar(1, 0).ToDouble(), (std::vector<double>{9}));
}

// Counts the input cannot back cost the document no more than the input:
// columns are sized from what the data can hold, lists by what was read.
TEST_P(DocumentColumns, HostileCountsCostNoMoreThanTheInput) {
  file.Declare("element vertex 2000000000").Declare("property double d").Declare("property uchar u");
  file.Declare("element other 2000000000").Declare("property list uint double l").Declare("property int i");
  for (int i = 0; i < 100; ++i) file.Put("double", i).Put("uchar", i).EndLine();
  const std::string bytes = file.Bytes();
  CapturedStdout printed;
  const Read read(bytes);
  ASSERT_NE(read.document, nullptr);
  EXPECT_LE(read.document->OwnedBytes(), 16 * bytes.size());
  EXPECT_EQ(read.document->Elements()[0].read, 100);
  EXPECT_EQ(read.document->Scalar("vertex", "u").As<std::uint8_t>()[99], 99);
}

// ASCII words go into their property's type as the word reads take them
// ("%d"-like for integers, without its 32-bit limit), brought into the
// type's range; a word that spells no number is 0.
TEST(DocumentColumnsAscii, WordsAreBroughtIntoTheirType) {
  const struct {
    const char* word;
    double uchar, shortValue, uintValue;
  } cases[] = {{"300", 255, 300, 300},   {"-5", 0, -5, 0},
               {"+7", 7, 7, 7},          {"3.9", 3, 3, 3},
               {"abc", 0, 0, 0},         {"+-5", 0, 0, 0},
               {"-40000", 0, -32768, 0}, {"4000000000", 255, 32767, 4000000000.0}};
  std::string bytes =
      "ply\nformat ascii 1.0\nelement vertex 8\nproperty uchar a\nproperty short b\n"
      "property uint c\nend_header\n";
  for (const auto& c : cases) bytes += std::string(c.word) + " " + c.word + " " + c.word + "\n";
  const Read read(bytes);
  ASSERT_NE(read.document, nullptr);
  for (std::size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    SCOPED_TRACE(cases[i].word);
    EXPECT_EQ(read.document->Scalar("vertex", "a").Double(i), cases[i].uchar);
    EXPECT_EQ(read.document->Scalar("vertex", "b").Double(i), cases[i].shortValue);
    EXPECT_EQ(read.document->Scalar("vertex", "c").Double(i), cases[i].uintValue);
  }
}

// Floating-point words are read as the scene's word reads read them: a
// correctly rounded double (a float rounds once from it), from the decimal
// prefix of the word, the rarer forms through the C library's scan. Words
// at the end of a line and in its middle alike.
TEST(DocumentColumnsAscii, RealWordsReadAsTheWordReadsReadThem) {
  const char* const words[] = {"1.5",
                               "+1.5",
                               "-0.0",
                               ".5",
                               "7.",
                               "1e3",
                               "2.5E-3",
                               "0.1000000000000000055511151231257827",
                               "123456789.012345",
                               "9007199254740993",
                               "3.4028235677973366e38",
                               "1.5abc",
                               "0x1p3",
                               "inf",
                               "-nan",
                               "abc",
                               "-",
                               "0.30000000000000004440892098500626161694"};
  const std::size_t n = sizeof words / sizeof words[0];
  std::string bytes = "ply\nformat ascii 1.0\nelement vertex " + std::to_string(n) +
                      "\nproperty float f\nproperty double d\nproperty double last\nend_header\n";
  for (const char* word : words) bytes += std::string(word) + " " + word + " " + word + "\n";
  const Read read(bytes);
  ASSERT_NE(read.document, nullptr);
  const auto f = read.document->Scalar("vertex", "f").As<float>();
  const auto d = read.document->Scalar("vertex", "d").As<double>();
  const auto last = read.document->Scalar("vertex", "last").As<double>();
  ASSERT_EQ(f.size(), n);
  for (std::size_t i = 0; i < n; ++i) {
    SCOPED_TRACE(words[i]);
    double expected = 0;
    if (!ScanDouble(words[i], words[i] + std::strlen(words[i]), expected)) expected = 0;
    const float expectedFloat = float(expected);
    const double gotD = d[i], gotLast = last[i];
    const float gotF = f[i];
    EXPECT_EQ(std::memcmp(&gotD, &expected, sizeof expected), 0) << gotD;
    EXPECT_EQ(std::memcmp(&gotLast, &expected, sizeof expected), 0) << gotLast;
    EXPECT_EQ(std::memcmp(&gotF, &expectedFloat, sizeof expectedFloat), 0) << gotF;
  }
}

// Comments and obj_info lines keep their text exactly and their place among
// the declarations.
TEST(DocumentHeader, CommentsKeepTheirTextAndPlace) {
  const std::string bytes =
      "ply\ncomment before  format\nformat ascii 1.0\ncomment\tTextureFile tex.png\nelement vertex 1\n"
      "obj_info scanner 3 \r\nproperty float x\ncomment\nend_header\n5\n";
  const Read read(bytes);
  ASSERT_NE(read.document, nullptr);
  const auto& lines = read.document->comments;
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].text, "before  format");
  EXPECT_EQ(lines[0].declarationsBefore, 0u);
  EXPECT_EQ(lines[1].text, "TextureFile tex.png");
  EXPECT_EQ(lines[1].declarationsBefore, 1u);
  EXPECT_EQ(lines[2].kind, ostrel::PlyHeaderLine::ObjInfo);
  EXPECT_EQ(lines[2].text, "scanner 3 ");
  EXPECT_EQ(lines[2].declarationsBefore, 2u);
  EXPECT_EQ(lines[3].text, "");
  EXPECT_EQ(lines[3].declarationsBefore, 3u);
  EXPECT_EQ(read.document->format, ostrel::PlyFormat::Ascii);
  EXPECT_EQ(read.document->version, "1.0");
}

// Type words are kept as written; a word that names no type keeps its
// property out of the columns, with the reason.
TEST(DocumentHeader, TypeWordsAsWritten) {
  const std::string bytes =
      "ply\nformat binary_little_endian 1.0\nelement vertex 1\nproperty float32 x\nproperty flo t\n"
      "property list uint8 int32 l\nend_header\n" +
      std::string("\0\0\x80\x3f", 4) + std::string(16, 'a') + std::string("\x01\x02\0\0\0", 5);
  const Read read(bytes);
  ASSERT_NE(read.document, nullptr);
  const auto& properties = read.document->Elements()[0].properties;
  EXPECT_EQ(properties[0].typeWord, "float32");
  EXPECT_EQ(properties[0].type, PlyType::Float);
  EXPECT_EQ(properties[1].typeWord, "flo");
  EXPECT_EQ(properties[1].type, PlyType::None);
  EXPECT_EQ(read.document->Scalar("vertex", "t").error(), "vertex t: its type word names no type");
  EXPECT_EQ(properties[2].countTypeWord, "uint8");
  EXPECT_EQ(properties[2].typeWord, "int32");
  EXPECT_EQ(read.document->List("vertex", "l").Items<std::int32_t>(0)[0], 2);
  EXPECT_EQ(read.document->Scalar("vertex", "x").As<float>()[0], 1.0f);
}

}  // namespace
