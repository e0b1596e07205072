// Tests - the vertex properties a page embeds to colour its points by: which (the one asked for first, the
// coordinates and splat terms left out, at most kMostPageProperties), and each point's byte.
#include "PageProperties.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pScene.h"
#include "support/MemoryReader.h"

namespace {

// Five points: x y z, a ramp `intensity` (the third not a number), a `label` of three values, a splat
// capture's terms, and twelve more measures m0 to m11.
struct Cloud {
  Cloud() : in(Text()) {
    EXPECT_EQ(in.reader.Parse(), 0);
    scene = static_cast<pScene*>(in.reader.result);
    for (const ostrel::PlyElementInfo& element : scene->document->Elements())
      if (element.name == "vertex") vertices = &element;
  }
  static std::string Text() {
    std::string text = "ply\nformat ascii 1.0\nelement vertex 5\n";
    for (const char* name : {"x", "y", "z", "intensity"})
      text += std::string("property float ") + name + "\n";
    text += "property uchar label\n";
    for (const char* name : {"f_dc_0", "f_rest_0", "scale_0", "rot_0", "opacity"})
      text += std::string("property float ") + name + "\n";
    for (int k = 0; k < 12; ++k) text += "property float m" + std::to_string(k) + "\n";
    text += "end_header\n";
    const char* intensity[] = {"0", "1", "nan", "3", "4"};
    const int label[] = {7, 2, 7, 9, 2};
    for (int i = 0; i < 5; ++i) {
      text += std::to_string(i) + " 0 0 " + intensity[i] + " " + std::to_string(label[i]) + " 1 1 1 1 1";
      for (int k = 0; k < 12; ++k) text += " " + std::to_string(i * k);
      text += "\n";
    }
    return text;
  }
  std::vector<PageProperty> Of(const std::string& colourBy, const std::vector<std::uint32_t>* kept = nullptr,
                               std::optional<ColourRange> range = std::nullopt) const {
    return PagePropertiesOf(*scene->document, *vertices, 5, colourBy, range, kept);
  }
  MemoryReader in;
  pScene* scene = nullptr;
  const ostrel::PlyElementInfo* vertices = nullptr;
};

std::vector<std::string> Names(const std::vector<PageProperty>& properties) {
  std::vector<std::string> names;
  for (const PageProperty& p : properties) names.push_back(p.name);
  return names;
}

TEST(PageProperties, TheOneAskedForFirstThenInHeaderOrderUpToTheMost) {
  const Cloud cloud;
  ASSERT_NE(cloud.vertices, nullptr);
  const std::vector<std::string> none = {"intensity", "label", "opacity", "m0", "m1", "m2", "m3", "m4"};
  EXPECT_EQ(Names(cloud.Of("")), none);
  const std::vector<std::string> m9 = {"m9", "intensity", "label", "opacity", "m0", "m1", "m2", "m3"};
  EXPECT_EQ(Names(cloud.Of("m9")), m9);
  // Asked for, a coordinate or a splat term is offered too.
  EXPECT_EQ(Names(cloud.Of("rot_0")).front(), "rot_0");
  EXPECT_EQ(Names(cloud.Of("x")).front(), "x");
  EXPECT_EQ(cloud.Of("").size(), kMostPageProperties);
}

TEST(PageProperties, StepsOfMeasuresAndLabelsForThePointsKept) {
  const Cloud cloud;
  ASSERT_NE(cloud.vertices, nullptr);
  const std::vector<PageProperty> all = cloud.Of("intensity", nullptr, ColourRange{0, 4});
  ASSERT_EQ(all[0].name, "intensity");
  EXPECT_FALSE(all[0].categorical);
  // The ends of the range take the map's ends; a value that is not a number the byte of none.
  EXPECT_EQ(all[0].steps, (std::vector<std::uint8_t>{0, 64, kPageNoValue, 191, kPageMapSteps - 1}));
  ASSERT_EQ(all[1].name, "label");
  EXPECT_TRUE(all[1].categorical);
  EXPECT_EQ(all[1].categories, (std::vector<double>{2, 7, 9}));
  EXPECT_EQ(all[1].steps, (std::vector<std::uint8_t>{1, 0, 1, 2, 0}));

  const std::vector<std::uint32_t> kept = {1, 3, 4};
  const std::vector<PageProperty> some = cloud.Of("intensity", &kept, ColourRange{0, 4});
  EXPECT_EQ(some[0].steps, (std::vector<std::uint8_t>{64, 191, kPageMapSteps - 1}));
  EXPECT_EQ(some[1].steps, (std::vector<std::uint8_t>{0, 2, 0}));
}

TEST(PageProperties, TablesHoldTheMapsEndsAndTheColourOfNoValue) {
  const std::vector<std::uint8_t> viridis = PageMapTable(false), labels = PageMapTable(true);
  auto at = [](const std::vector<std::uint8_t>& table, int b) {
    return MapColour{table[3 * b], table[3 * b + 1], table[3 * b + 2]};
  };
  auto same = [](MapColour a, MapColour b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
  };
  ASSERT_EQ(viridis.size(), 768u);
  EXPECT_TRUE(same(at(viridis, 0), Viridis()[0]));
  EXPECT_TRUE(same(at(viridis, kPageMapSteps - 1), Viridis()[kViridisSteps - 1]));
  EXPECT_TRUE(same(at(viridis, kPageNoValue), kNoValueColour));
  for (int k = 0; k < kCategoryColours; ++k) EXPECT_TRUE(same(at(labels, k), CategoryColours()[k])) << k;
  EXPECT_TRUE(same(at(labels, kPageNoValue), kNoValueColour));
}

}  // namespace
