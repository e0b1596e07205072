// Tests - bodies decoded where they lie in the input's window: every value type, and instances split between windows.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KAVbinBufferedInput.h"
#include "SceneReader.h"

namespace {

using Points = ScenePoints;
using Faces = SceneFaces;

class BinaryCoordinates : public ::testing::TestWithParam<PlyEncoding> {};

INSTANTIATE_TEST_SUITE_P(BothByteOrders, BinaryCoordinates,
                         ::testing::Values(PlyEncoding::BigEndian, PlyEncoding::LittleEndian),
                         [](const auto& info) { return std::string(EncodingName(info.param)); });

// Instances of scalars only all have one width and are decoded in place; each
// type must come out as the value reads give it.
TEST_P(BinaryCoordinates, EveryTypeDecodesAsItsValueReadsGiveIt) {
  const struct {
    const char* type;
    double written[3];
    float expected[3];
  } cases[] = {
      {"char", {-1, 127, -128}, {-1, 127, -128}},
      {"uchar", {-1, 255, 0}, {255, 255, 0}},
      {"short", {-32768, 32767, -2}, {-32768, 32767, -2}},
      {"ushort", {-32768, 65535, 1}, {32768, 65535, 1}},
      {"int", {16777217, -2147483648.0, 7}, {16777216.0f, -2147483648.0f, 7}},
      {"uint", {4294967295.0, 2147483648.0, 3}, {4294967296.0f, 2147483648.0f, 3}},
      {"float", {0.1, -0.0, 1e-40}, {0.1f, -0.0f, 1e-40f}},
      {"double", {3.99, 1e300, -1e-300}, {3.99f, float(1e300), float(-1e-300)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    PlyWriter file(GetParam());
    const std::string type = c.type;
    // The coordinates sit among other values, in another order.
    file.Declare("element vertex 2")
        .Declare("property uchar pad")
        .Declare("property " + type + " z")
        .Declare("property " + type + " x")
        .Declare("property double more")
        .Declare("property " + type + " y")
        .Declare("property short tail");
    for (int instance = 0; instance < 2; ++instance) {
      file.Put("uchar", 9).Put(type, c.written[2]).Put(type, c.written[0]).Put("double", 2.5);
      file.Put(type, c.written[1]).Put("short", -1);
    }
    SceneReader in(file.Bytes());
    const Points points = in.Points();
    ASSERT_EQ(points.size(), 2u);
    for (const std::vector<float>& point : points)
      for (int axis = 0; axis < 3; ++axis) {
        // Bit for bit: -0 and denormals too.
        EXPECT_EQ(std::memcmp(&point[axis], &c.expected[axis], sizeof(float)), 0)
            << "axis " << axis << ": " << point[axis] << " for " << c.expected[axis];
      }
  }
}

class WindowSplits : public ::testing::TestWithParam<PlyEncoding> {};

PLY_ALL_ENCODINGS(WindowSplits);

// A file of several windows whose instances are cut by every window end at
// some offset: 15-byte vertices, and faces of 3, 4, 0 and 70 indices or a
// negative count, each with a byte behind its list.
struct LargeModel {
  static constexpr std::int32_t kVertices = 40000;
  static constexpr std::int32_t kFaces = 30000;

  explicit LargeModel(PlyEncoding encoding) : file(encoding) {
    file.Declare("element vertex " + std::to_string(kVertices))
        .Declare("property float x")
        .Declare("property float y")
        .Declare("property float z")
        .Declare("property uchar red")
        .Declare("property uchar green")
        .Declare("property uchar blue")
        .Declare("element face " + std::to_string(kFaces))
        .Declare("property list char int vertex_indices")
        .Declare("property uchar flags");
    for (std::int32_t v = 0; v < kVertices; ++v) {
      points.push_back({float(v) * 0.5f, -float(v), float(v % 7)});
      file.Put("float", points.back()[0]).Put("float", points.back()[1]).Put("float", points.back()[2]);
      file.Put("uchar", v % 256).Put("uchar", 1).Put("uchar", 2).EndLine();
    }
    const std::int32_t lengths[] = {3, 4, 0, -1, 70};
    for (std::int32_t f = 0; f < kFaces; ++f) {
      const std::int32_t n = lengths[f % 5];
      file.Put("char", n);
      std::vector<std::int32_t> indices;
      for (std::int32_t i = 0; i < n; ++i) indices.push_back((f * 7 + i) % kVertices);
      for (std::int32_t index : indices) file.Put("int", index);
      file.Put("uchar", f % 256).EndLine();
      if (n >= 0) faces.push_back(indices);
    }
  }

  PlyWriter file;
  Points points;
  Faces faces;
};

TEST_P(WindowSplits, AFileReadsAsItsBytesInMemoryDo) {
  const LargeModel model(GetParam());
  const std::string bytes = model.file.Bytes();
  ASSERT_GT(bytes.size(), 2 * KAVbinBufferedInput::kBufferSize);

  SceneReader fromFile(bytes, SceneReader::FromFile);
  EXPECT_EQ(fromFile.Points(), model.points);
  EXPECT_EQ(fromFile.Faces(), model.faces);
  EXPECT_TRUE(fromFile.Warnings().empty());

  SceneReader fromMemory(bytes);
  EXPECT_EQ(fromMemory.Points(), model.points);
  EXPECT_EQ(fromMemory.Faces(), model.faces);
  EXPECT_EQ(fromFile.Echo(), fromMemory.Echo());
}

// Cut inside an instance of a later window, the file keeps the instances
// before the cut, like the same bytes in memory.
TEST_P(WindowSplits, ACutFileKeepsWhatTheBytesInMemoryKeep) {
  const LargeModel model(GetParam());
  const std::string whole = model.file.Bytes();
  // The last cut takes away the file's last value: its last byte, or in
  // ASCII its last word.
  const std::size_t last =
      GetParam() == PlyEncoding::Ascii ? whole.find_last_of(" \n", whole.find_last_not_of(" \n")) + 1 : whole.size() - 1;
  for (std::size_t cut : {KAVbinBufferedInput::kBufferSize + 7, whole.size() - 200, last}) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    const std::string bytes = whole.substr(0, cut);
    SceneReader fromFile(bytes, SceneReader::FromFile);
    SceneReader fromMemory(bytes);
    ASSERT_EQ(fromFile.Warnings().size(), 1u);
    EXPECT_EQ(fromFile.Warnings(), fromMemory.Warnings());
    EXPECT_EQ(fromFile.Points(), fromMemory.Points());
    EXPECT_EQ(fromFile.Faces(), fromMemory.Faces());
    EXPECT_LT(fromFile.Faces().size(), model.faces.size());
  }
}

}  // namespace
