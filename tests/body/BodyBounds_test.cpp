// Tests - a data section that ends early or declares more than it holds.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SceneReader.h"

namespace {

using Points = ScenePoints;
using Faces = SceneFaces;

class BodyBounds : public ::testing::TestWithParam<PlyEncoding> {
protected:
  bool Ascii() const { return GetParam() == PlyEncoding::Ascii; }
};

PLY_ALL_ENCODINGS(BodyBounds);

std::string Warning(const char* element, int kept, long long declared) {
  return "*** warning: input ends in element " + std::string(element) + " after " + std::to_string(kept) + " of " +
         std::to_string(declared) + " instances";
}

// A mixed file whose ASCII values are all one character long, so any cut
// falls between words or removes one whole; `ends` records where each
// instance's data ends in the body.
struct MixedFile {
  struct Element {
    const char* name;
    std::vector<std::size_t> ends;
  };

  explicit MixedFile(PlyEncoding encoding) : writer(encoding) {
    writer.Declare("element vertex 3")
        .Declare("property float x")
        .Declare("property uchar extra")
        .Declare("property float y")
        .Declare("property list uchar int more")
        .Declare("property float z");
    writer.Declare("element face 2").Declare("property list uchar int vertex_indices").Declare("property int flags");
    // A passed-over list last in its instance: its items must not be taken
    // for present when the input ends right behind its count.
    writer.Declare("element edge 2").Declare("property uchar weight").Declare("property list uchar short links");
    writer.Declare("element tail 2").Declare("property short a").Declare("property uchar b");
    const bool ascii = encoding == PlyEncoding::Ascii;
    auto end = [&](Element& element) {
      // An ASCII instance ends with its last word, before the space behind it.
      element.ends.push_back(writer.Body().size() - (ascii ? 1 : 0));
      writer.EndLine();
    };

    for (int v = 0; v < 3; ++v) {
      writer.Put("float", 3 * v + 1).Put("uchar", 9).Put("float", 3 * v + 2).Put("uchar", v);
      for (int i = 0; i < v; ++i) writer.Put("int", i);
      writer.Put("float", 3 * v + 3);
      end(elements[0]);
      points.push_back({float(3 * v + 1), float(3 * v + 2), float(3 * v + 3)});
    }
    faces = {{0, 1, 2}, {2, 1, 0, 1}};
    for (const auto& face : faces) {
      writer.Put("uchar", double(face.size()));
      for (std::int32_t index : face) writer.Put("int", index);
      writer.Put("int", 5);
      end(elements[1]);
    }
    writer.Put("uchar", 3).Put("uchar", 2).Put("short", 1).Put("short", 2);
    end(elements[2]);
    writer.Put("uchar", 4).Put("uchar", 0);
    end(elements[2]);
    for (int t = 0; t < 2; ++t) {
      writer.Put("short", -t).Put("uchar", 6);
      end(elements[3]);
    }
  }

  PlyWriter writer;
  static constexpr int kElements = 4;
  Element elements[kElements] = {{"vertex", {}}, {"face", {}}, {"edge", {}}, {"tail", {}}};
  Points points;
  Faces faces;
};

TEST_P(BodyBounds, ACutAtEveryOffsetKeepsTheInstancesReadInFull) {
  const MixedFile file(GetParam());
  const std::string& body = file.writer.Body();
  for (std::size_t cut = 0; cut <= body.size(); ++cut) {
    SCOPED_TRACE("cut at " + std::to_string(cut) + " of " + std::to_string(body.size()));
    SceneReader in(file.writer.Header() + body.substr(0, cut));

    // The first element with an instance the cut leaves incomplete gets the
    // warning; those before it are whole, those after it are not read.
    std::vector<std::string> expectedWarnings;
    std::size_t kept[MixedFile::kElements] = {};
    bool cutShort = false;
    for (int e = 0; e < MixedFile::kElements && !cutShort; ++e) {
      const auto& ends = file.elements[e].ends;
      while (kept[e] < ends.size() && ends[kept[e]] <= cut) ++kept[e];
      if (kept[e] < ends.size()) {
        cutShort = true;
        expectedWarnings.push_back(Warning(file.elements[e].name, int(kept[e]), ends.size()));
      }
    }
    EXPECT_EQ(in.Warnings(), expectedWarnings);
    // The framework hears of the cut too, in the warning's own words.
    EXPECT_EQ(expectedWarnings.empty() ? std::string() : "*** warning: " + in.reader.Incomplete(),
              expectedWarnings.empty() ? std::string() : expectedWarnings[0]);
    EXPECT_EQ(in.reader.Incomplete().empty(), expectedWarnings.empty());
    EXPECT_EQ(in.Points(), Points(file.points.begin(), file.points.begin() + kept[0]));
    EXPECT_EQ(in.Faces(), Faces(file.faces.begin(), file.faces.begin() + kept[1]));
  }
}

// A header that declares far more than a tiny file holds costs neither time
// nor memory: storage is capped by the bytes left.
TEST_P(BodyBounds, HugeDeclaredCountsOnATinyFile) {
  PlyWriter file(GetParam());
  file.Declare("element vertex 2147483647").Declare("property float x").Declare("property float y").Declare("property float z");
  for (float v : {1.f, 2.f, 3.f, 4.f, 5.f, 6.f}) file.Put("float", v);
  file.EndLine();
  SceneReader in(file.Bytes());
  EXPECT_EQ(in.Points(), (Points{{1, 2, 3}, {4, 5, 6}}));
  EXPECT_EQ(in.Warnings(), (std::vector<std::string>{Warning("vertex", 2, 2147483647)}));
  EXPECT_LE(in.Main().vertices->alloc, 3);
  EXPECT_EQ(in.EchoLines("parse"), (std::vector<std::string>{"parse 2147483647 vertex"}));
}

TEST_P(BodyBounds, HugeListCountsOnATinyFile) {
  const struct {
    const char* element;
    const char* property;
    std::vector<std::string> warnings;
  } cases[] = {
      {"face", "property list int int vertex_indices", {Warning("face", 0, 1)}},
      {"tristrips", "property list int int vertex_index", {Warning("tristrips", 0, 1)}},
      {"edge", "property list int int links", {Warning("edge", 0, 1)}},
      {"vertex", "property list int int extra", {Warning("vertex", 0, 1)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.element);
    PlyWriter file(GetParam());
    file.Declare(std::string("element ") + c.element + " 1").Declare(c.property);
    file.Put("int", 2147483647).Put("int", 1).Put("int", 2).EndLine();
    SceneReader in(file.Bytes());
    EXPECT_EQ(in.Warnings(), c.warnings);
    EXPECT_TRUE(in.Faces().empty());
    EXPECT_TRUE(in.Points().empty());
  }
}

// A header that ends the input, with no byte behind "end_header": elements
// of no instances, or of instances that read nothing, read nothing and
// cannot be cut short; the first element that wants a byte is.
TEST_P(BodyBounds, AHeaderThatEndsTheInputCutsOnlyAnElementThatWantsData) {
  const struct {
    const char* label;
    std::vector<const char*> declarations;
    std::vector<std::string> parses;
    std::vector<std::string> warnings;
  } cases[] = {
      {"elements of no instances",
       {"element vertex 0", "property float x", "element face 0", "property list uchar int vertex_indices",
        "element edge 0", "property int a"},
       {"parse 0 vertex", "parse 0 face", "parse 0 edge"},
       {}},
      {"instances that read nothing, then faces that want data",
       {"element vertex 5", "element face 3", "property list uchar int vertex_indices", "element edge 0"},
       {"parse 5 vertex", "parse 3 face"},
       {Warning("face", 0, 3)}},
      {"no instances, then an element that wants data",
       {"element vertex 0", "property float x", "element edge 2", "property int a", "element face 0"},
       {"parse 0 vertex", "parse 2 edge"},
       {Warning("edge", 0, 2)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    PlyWriter file(GetParam());
    for (const char* line : c.declarations) file.Declare(line);
    std::string header = file.Header();
    header.pop_back();  // the line feed behind "end_header"
    SceneReader in(header);
    EXPECT_EQ(in.EchoLines("parse"), c.parses);
    EXPECT_EQ(in.Warnings(), c.warnings);
    EXPECT_TRUE(in.Points().empty());
    EXPECT_TRUE(in.Faces().empty());
  }
}

// Instances that consume no input are capped at one per byte left, without a
// warning, and the body goes on behind them.
TEST_P(BodyBounds, InstancesThatReadNothingAreCappedByTheBytesLeft) {
  const struct {
    const char* label;
    const char* property;  // of the vertex element; null for none
    bool binaryOnly;       // ASCII reads a word for any scalar type
  } cases[] = {
      {"no properties", nullptr, false},
      {"a type that reads nothing", "property ply x", true},
      {"a coordinate that is a list", "property list uchar float x", false},
  };
  for (const auto& c : cases) {
    if (c.binaryOnly && Ascii()) continue;
    SCOPED_TRACE(c.label);
    PlyWriter file(GetParam());
    file.Declare("element vertex 2147483647");
    if (c.property) file.Declare(c.property);
    file.Declare("element face 1").Declare("property list uchar int vertex_indices");
    file.Put("uchar", 3).Put("int", 1).Put("int", 2).Put("int", 3).EndLine();

    SceneReader in(file.Bytes());
    EXPECT_EQ(in.Points(), Points(file.Body().size(), {0, 0, 0}));
    EXPECT_EQ(in.Faces(), (Faces{{1, 2, 3}}));
    EXPECT_TRUE(in.Warnings().empty());
  }
}

// Binary list items of a type that reads nothing: a face gets at most one
// index per byte left, and the data behind the count is read as it stands.
TEST(BodyBoundsBinary, ZeroWidthIndicesNeverOutnumberTheBytesLeft) {
  for (PlyEncoding encoding : {PlyEncoding::BigEndian, PlyEncoding::LittleEndian}) {
    SCOPED_TRACE(EncodingName(encoding));
    PlyWriter file(encoding);
    file.Declare("element face 1").Declare("property list uchar ply vertex_indices");
    file.Declare("element vertex 1").Declare("property int x");
    file.Put("uchar", 200).Put("int", 9);
    SceneReader in(file.Bytes());
    EXPECT_EQ(in.Faces(), (Faces{{0, 0, 0, 0}}));
    EXPECT_EQ(in.Points(), (Points{{9, 0, 0}}));
    EXPECT_TRUE(in.Warnings().empty());
  }
}

// Items that read nothing share one allowance per body, one per byte of its
// data, so many elements or lists cannot multiply the work.
TEST(BodyBoundsBinary, ZeroWidthItemsShareOneAllowancePerBody) {
  for (PlyEncoding encoding : {PlyEncoding::BigEndian, PlyEncoding::LittleEndian}) {
    SCOPED_TRACE(EncodingName(encoding));
    PlyWriter file(encoding);
    file.Declare("element face 4").Declare("property list int ply vertex_indices");
    file.Declare("element vertex 2147483647");
    for (int f = 0; f < 4; ++f) file.Put("int", 1000);
    SceneReader in(file.Bytes());
    // The first face takes the 12 bytes left behind its count, the second
    // the 4 the allowance of 16 still holds; nothing is left for the points.
    EXPECT_EQ(in.Faces(), (Faces{std::vector<std::int32_t>(12, 0), std::vector<std::int32_t>(4, 0), {}, {}}));
    EXPECT_TRUE(in.Points().empty());
    EXPECT_TRUE(in.Warnings().empty());
  }
}

// Values of a type word that names no type are read as nothing, though a
// passed-over scalar of it skips 16 bytes: instances made only of such reads
// consume no input and must be bounded as such, not by the 16 bytes.
TEST(BodyBoundsBinary, ReadsOfTypesThatReadNothingConsumeNothing) {
  const struct {
    const char* label;
    const char* element;
    const char* property;
    std::size_t points, faces;
  } cases[] = {
      {"a coordinate", "element vertex 2147483647", "property foo z", 4, 0},
      {"a face's count", "element face 2147483647", "property list foo int vertex_indices", 0, 4},
      {"a passed-over list's count", "element other 2147483647", "property list foo int stuff", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    PlyWriter file(PlyEncoding::LittleEndian);
    file.Declare(c.element).Declare(c.property);
    file.Raw("abcd");
    SceneReader in(file.Bytes());
    EXPECT_EQ(in.Points().size(), c.points);
    EXPECT_EQ(in.Faces().size(), c.faces);
    EXPECT_LE(in.Main().vertices->alloc, 4);
    EXPECT_TRUE(in.Warnings().empty());
  }
}

// Properties that read nothing take no step: a long header of them costs
// the body no work. Instances left with no step at all are capped at one
// per byte of the allowance, and faces made by nothing are none.
TEST(BodyBoundsBinary, PropertiesThatReadNothingTakeNoStep) {
  PlyWriter file(PlyEncoding::LittleEndian);
  file.Declare("element vertex 2147483647");
  for (int p = 0; p < 50; ++p) file.Declare("property ply x");
  file.Declare("element face 3");
  for (int p = 0; p < 40; ++p) file.Declare("property ply flags");
  file.Raw(std::string(1000, 'x'));
  SceneReader in(file.Bytes());
  EXPECT_EQ(in.Points().size(), 1000u);
  EXPECT_TRUE(in.Faces().empty()) << "no face reads a list";
  EXPECT_TRUE(in.Warnings().empty());
  // Each element's line, each of the 90 records planned, and each point.
  EXPECT_EQ(in.reader.Budget().Visits(), 2u + 90u + 1000u);
}

}  // namespace
