// Tests - the "tristrips" element: strips of indices into triangles of one winding, behind the faces.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SceneReader.h"

namespace {

using Faces = SceneFaces;
using Strip = std::vector<std::int32_t>;

class ReadStrips : public ::testing::TestWithParam<PlyEncoding> {
protected:
  PlyWriter file{GetParam()};

  // A list of int indices with an int count.
  PlyWriter& List(const Strip& indices) {
    file.Put("int", double(indices.size()));
    for (std::int32_t index : indices) file.Put("int", index);
    return file;
  }
};

PLY_ALL_ENCODINGS(ReadStrips);

std::string Warning(const char* element, int kept, int declared) {
  return "*** warning: input ends in element " + std::string(element) + " after " + std::to_string(kept) +
         " of " + std::to_string(declared) + " instances";
}

TEST_P(ReadStrips, EachInstancesStripsBecomeTrianglesOfOneWinding) {
  const struct {
    const char* label;
    std::vector<Strip> instances;
    Faces triangles;
  } cases[] = {
      {"one strip: odd triangles swap their first two corners",
       {{0, 1, 2, 3, 4, 5}},
       {{0, 1, 2}, {2, 1, 3}, {2, 3, 4}, {4, 3, 5}}},
      {"a negative index ends a strip; the next starts even again",
       {{0, 1, 2, 3, -1, 4, 5, 6, 7}},
       {{0, 1, 2}, {2, 1, 3}, {4, 5, 6}, {6, 5, 7}}},
      {"any negative index, several in a row, at either end",
       {{-1, -7, 0, 1, 2, -2147483647 - 1, -1}},
       {{0, 1, 2}}},
      {"joins (triangles with two equal indices) are left out but counted",
       {{0, 1, 2, 3, 3, 4, 4, 5, 6, 7}},
       {{0, 1, 2}, {2, 1, 3}, {4, 5, 6}, {6, 5, 7}}},
      {"a triangle whose first and last indices are equal is a join too", {{0, 1, 0, 2}}, {{0, 1, 2}}},
      {"strips of fewer than three indices make nothing", {{}, {5}, {5, 6}, {5, 6, -1, 7, 8, -1, 9}}, {}},
      {"each instance begins its own strip", {{0, 1}, {2, 3}, {4, 5, 6}}, {{4, 5, 6}}},
      {"indices past the points are kept as read", {{0, 100000, 2147483647}}, {{0, 100000, 2147483647}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    PlyWriter strips(GetParam());
    strips.Declare("element tristrips " + std::to_string(c.instances.size()))
        .Declare("property list int int vertex_indices");
    for (const Strip& instance : c.instances) {
      strips.Put("int", double(instance.size()));
      for (std::int32_t index : instance) strips.Put("int", index);
      strips.EndLine();
    }
    SceneReader in(strips.Bytes());
    EXPECT_EQ(in.Faces(), c.triangles);
    EXPECT_EQ(in.EchoLines("parse"),
              (std::vector<std::string>{"parse " + std::to_string(c.instances.size()) + " tristrips"}));
    EXPECT_TRUE(in.Warnings().empty());
  }
}

// Strip triangles follow the faces in file order, whichever element comes
// first; a later face element replaces the faces before it, never triangles.
TEST_P(ReadStrips, TrianglesFollowTheFacesWhereverTheElementsStand) {
  struct Element {
    const char* name;
    Strip indices;  // a face's, or a strip's
  };
  const struct {
    const char* label;
    std::vector<Element> elements;
    Faces faces;
  } cases[] = {
      {"strips after the faces",
       {{"face", {7, 8, 9, 10}}, {"tristrips", {0, 1, 2, 3}}},
       {{7, 8, 9, 10}, {0, 1, 2}, {2, 1, 3}}},
      {"strips before the faces",
       {{"tristrips", {0, 1, 2, 3}}, {"face", {7, 8, 9, 10}}},
       {{7, 8, 9, 10}, {0, 1, 2}, {2, 1, 3}}},
      {"two face elements around the strips",
       {{"face", {100, 101, 102}}, {"tristrips", {0, 1, 2, 3}}, {"face", {7, 8, 9, 10}}},
       {{7, 8, 9, 10}, {0, 1, 2}, {2, 1, 3}}},
      {"two strip elements around the faces",
       {{"tristrips", {0, 1, 2}}, {"face", {7, 8, 9, 10}}, {"tristrips", {3, 4, 5}}},
       {{7, 8, 9, 10}, {0, 1, 2}, {3, 4, 5}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    PlyWriter elements(GetParam());
    for (const Element& element : c.elements) {
      elements.Declare(std::string("element ") + element.name + " 1")
          .Declare("property list uchar int vertex_indices");
    }
    for (const Element& element : c.elements) {
      elements.Put("uchar", double(element.indices.size()));
      for (std::int32_t index : element.indices) elements.Put("int", index);
      elements.EndLine();
    }
    SceneReader in(elements.Bytes());
    EXPECT_EQ(in.Faces(), c.faces);
  }
}

// Lists are named as for faces; the last list of an instance with a count
// of 0 or more makes its strips; every other property is passed over.
TEST_P(ReadStrips, IndexListsAreTakenAsTheFaceReaderTakesThem) {
  file.Declare("element tristrips 4")
      .Declare("property uchar flags")
      .Declare("property list int int vertex_index")
      .Declare("property int vertex_indices")
      .Declare("property list int int vertex_indices")
      .Declare("property list int int other");
  const auto instance = [&](const Strip& first, const Strip& second) {
    file.Put("uchar", 1);
    List(first).Put("int", 99);
    if (second.size() == 1 && second[0] < 0)
      file.Put("int", second[0]);  // a negative count: no list
    else
      List(second);
    List({0, 1, 2}).EndLine();
  };
  instance({0, 1, 2}, {10, 11, 12, 13});  // the second list replaces the first
  instance({20, 21, 22}, {-1});           // a negative count leaves the first
  instance({30, 31, 32}, {});             // an empty list replaces it with nothing
  instance({40, 41}, {50, 51, 52});
  SceneReader in(file.Bytes());
  EXPECT_EQ(in.Faces(), (Faces{{10, 11, 12}, {12, 11, 13}, {20, 21, 22}, {50, 51, 52}}));
  EXPECT_TRUE(in.Warnings().empty());
}

// A cut anywhere in the strips keeps the triangles of the instances read in
// full, and the faces read before, behind them.
TEST_P(ReadStrips, ACutKeepsTheTrianglesOfTheInstancesReadInFull) {
  const bool ascii = GetParam() == PlyEncoding::Ascii;
  file.Declare("element face 1").Declare("property list uchar int vertex_indices");
  file.Declare("element tristrips 3")
      .Declare("property list int int vertex_indices")
      .Declare("property uchar tail");
  file.Put("uchar", 3).Put("int", 7).Put("int", 8).Put("int", 9).EndLine();
  const std::vector<Strip> strips = {{0, 1, 2, 3}, {4, 5, 6}, {7, 8, 9, 8}};
  const std::vector<Faces> triangles = {{{0, 1, 2}, {2, 1, 3}}, {{4, 5, 6}}, {{7, 8, 9}}};
  std::vector<std::size_t> ends;  // where each strip instance ends in the body
  const std::size_t facesEnd = file.Body().size() - (ascii ? 2 : 0);
  for (const Strip& strip : strips) {
    List(strip).Put("uchar", 5);
    ends.push_back(file.Body().size() - (ascii ? 1 : 0));
    file.EndLine();
  }
  const std::string& body = file.Body();
  for (std::size_t cut = facesEnd; cut <= body.size(); ++cut) {
    SCOPED_TRACE("cut at " + std::to_string(cut) + " of " + std::to_string(body.size()));
    SceneReader in(file.Header() + body.substr(0, cut));
    int kept = 0;
    Faces expected = {{7, 8, 9}};
    while (kept < 3 && ends[std::size_t(kept)] <= cut) {
      for (const auto& triangle : triangles[std::size_t(kept)]) expected.push_back(triangle);
      ++kept;
    }
    EXPECT_EQ(in.Faces(), expected);
    EXPECT_EQ(in.Warnings(), kept < 3 ? std::vector<std::string>{Warning("tristrips", kept, 3)}
                                      : std::vector<std::string>{});
  }
}

}  // namespace
