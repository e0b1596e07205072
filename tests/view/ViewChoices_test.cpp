// Tests of what the picture and the page show beyond the scene: the up axis's turns, a property's colours
// and a splat capture's columns, on documents built by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "PlyDocument.h"
#include "ScalarColouring.h"
#include "SplatLayout.h"
#include "UpAxis.h"

namespace {

using ostrel::PlyDocument;

// A document of one vertex element of `n` instances.
PlyDocument Vertices(std::size_t n) {
  PlyDocument document;
  // The document's calls return an error text, empty when they succeed. EXPECT stands here because
  // ASSERT needs a function that returns nothing.
  EXPECT_EQ(document.AddElement("vertex", std::int64_t(n)), "");
  return document;
}

TEST(UpAxis, EachAxisTurnsUprightAndBackWithoutMirroring) {
  const struct {
    const char* word;
    Vec3 axis;
  } cases[] = {{"x", {1, 0, 0}}, {"-x", {-1, 0, 0}}, {"y", {0, 1, 0}},
               {"-y", {0, -1, 0}}, {"z", {0, 0, 1}}, {"-z", {0, 0, -1}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    UpAxis up;
    // The rest of the pass works with the parsed axis, so a word that is refused ends the test
    // here.
    ASSERT_TRUE(ParseUpAxis(c.word, up));
    EXPECT_STREQ(UpAxisWord(up), c.word);
    const Vec3 upright = TurnUpright(up, c.axis);
    // The components are compared exactly, with no tolerance. A turn that negates a zero still
    // passes, since -0 compares equal to 0.
    EXPECT_EQ(upright.x, 0);
    EXPECT_EQ(upright.y, 1);
    EXPECT_EQ(upright.z, 0);
    // A rotation keeps x cross y = z: the turned frame is right-handed.
    const Vec3 x = TurnUpright(up, {1, 0, 0}), y = TurnUpright(up, {0, 1, 0}), z = TurnUpright(up, {0, 0, 1});
    // A mirroring turn fails here even if it brings the axis upright. Merely swapping y and z, for
    // example, sends y to (0, 0, 1) and z to (0, 1, 0), and x cross y is then (0, -1, 0), the
    // opposite of z.
    const Vec3 cross = Cross(x, y);
    EXPECT_EQ(cross.x, z.x);
    EXPECT_EQ(cross.y, z.y);
    EXPECT_EQ(cross.z, z.z);
    // Three different sizes, one of them negative, so that a swapped component or a lost sign
    // shows. All three are exact in a float.
    const Vec3 back = TurnBack(up, TurnUpright(up, {0.25f, -2, 7}));
    EXPECT_EQ(back.x, 0.25f);
    EXPECT_EQ(back.y, -2);
    EXPECT_EQ(back.z, 7);
  }
  UpAxis up;
  for (const char* wrong : {"", "Z", "+z", "zz", "w"}) EXPECT_FALSE(ParseUpAxis(wrong, up)) << wrong;
}

// A ramp of 1,000 values: its lowest percent takes viridis's first colour
// and its highest its last, the middle the middle; a range given replaces
// the percentiles.
TEST(ScalarColouring, AMeasureSpansViridisOverItsPercentiles) {
  PlyDocument document = Vertices(1000);
  std::vector<float> ramp(1000);
  for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = float(i);
  // One value in the middle is missing, so 999 numbers are left for the percentiles.
  ramp[500] = std::numeric_limits<float>::quiet_NaN();
  ASSERT_EQ(document.AddScalar("vertex", "intensity", ramp), "");
  const ostrel::PlyElementInfo& vertices = *document.FindElement("vertex");

  const ScalarColouring colouring = ScalarColouring::Of(document, vertices, "intensity", std::nullopt);
  ASSERT_TRUE(colouring.ok()) << colouring.error();
  EXPECT_FALSE(colouring.Categorical());
  // Of the 999 sorted numbers, the 1st percentile lies near index 10, value 10, and the 99th near
  // index 988. That index holds 989, because the NaN took the place of 500. The tolerance of 1
  // leaves room for how a rank is rounded.
  EXPECT_NEAR(colouring.Range().lo, 10, 1);
  EXPECT_NEAR(colouring.Range().hi, 989, 1);
  EXPECT_EQ(colouring.Step(0), 0);
  // 5 lies below the low end of about 10 and 999 above the high end of about 989, so both are held
  // to the ends of the map. 499 falls at 489 / 979, just under the middle.
  EXPECT_EQ(colouring.Step(5), 0);
  EXPECT_EQ(colouring.Step(999), kViridisSteps - 1);
  EXPECT_NEAR(colouring.Step(499), kViridisSteps / 2, 2);
  // A NaN has step -1, which is no index into the map. Its colour comes from kNoValueColour
  // instead.
  EXPECT_EQ(colouring.Step(500), -1);
  EXPECT_EQ(colouring.Colour(500).red, kNoValueColour.red);
  EXPECT_EQ(colouring.Colour(0).blue, Viridis()[0].blue);

  // Over the percentiles, 50 would fall about 4% up the map; over the range 0 to 100 it falls in
  // the middle. 600 is beyond the range and takes the last step.
  const ScalarColouring given = ScalarColouring::Of(document, vertices, "intensity", ColourRange{0, 100});
  EXPECT_EQ(given.Step(50), kViridisSteps / 2);
  EXPECT_EQ(given.Step(100), kViridisSteps - 1);
  EXPECT_EQ(given.Step(600), kViridisSteps - 1);
}

// Integers of few values are labels, each its own palette colour; more
// values, or any range given, make them a measure. One value throughout
// takes the map's middle.
TEST(ScalarColouring, FewIntegerValuesAreLabels) {
  PlyDocument document = Vertices(6);
  ASSERT_EQ(document.AddScalar("vertex", "label", std::vector<std::uint8_t>{7, 3, 3, 9, 7, 3}), "");
  // Six different values in six rows still count as labels: a label need not repeat.
  ASSERT_EQ(document.AddScalar("vertex", "id", std::vector<std::int32_t>{0, 1, 2, 3, 4, 5}), "");
  // Doubles, so this column is a measure even though it holds a single whole number.
  ASSERT_EQ(document.AddScalar("vertex", "flat", std::vector<double>{2, 2, 2, 2, 2, 2}), "");
  const ostrel::PlyElementInfo& vertices = *document.FindElement("vertex");

  const ScalarColouring labels = ScalarColouring::Of(document, vertices, "label", std::nullopt);
  ASSERT_TRUE(labels.Categorical());
  // The categories are sorted by value, not by first appearance, and a step is an index into them:
  // 7 gives 1, 3 gives 0 and 9 gives 2.
  EXPECT_EQ(labels.Categories(), (std::vector<double>{3, 7, 9}));
  EXPECT_EQ(labels.Step(0), 1);
  EXPECT_EQ(labels.Step(1), 0);
  EXPECT_EQ(labels.Step(3), 2);
  EXPECT_EQ(labels.Colour(3).red, CategoryColours()[2].red);
  EXPECT_FALSE(ScalarColouring::Of(document, vertices, "label", ColourRange{0, 10}).Categorical());
  EXPECT_TRUE(ScalarColouring::Of(document, vertices, "id", std::nullopt).Categorical());

  const ScalarColouring flat = ScalarColouring::Of(document, vertices, "flat", std::nullopt);
  // The lowest and highest values are both 2 here, so scaling by their difference would divide
  // zero by zero. The middle step stands in for that.
  EXPECT_EQ(flat.Step(0), kViridisSteps / 2);
}

TEST(ScalarColouring, NamesWhatItCannotColour) {
  PlyDocument document = Vertices(2);
  ASSERT_EQ(document.AddScalar("vertex", "x", std::vector<float>{0, 1}), "");
  // List i runs from offsets[i] up to offsets[i + 1], so two lists need three offsets: here {4}
  // and {5}.
  const std::uint64_t offsets[] = {0, 1, 2};
  const std::int32_t items[] = {4, 5};
  ASSERT_EQ(document.AddList("vertex", "neighbours", ostrel::PlyType::UChar, ostrel::PlyType::Int, offsets, 2, items),
            "");
  const ostrel::PlyElementInfo& vertices = *document.FindElement("vertex");
  const ScalarColouring missing = ScalarColouring::Of(document, vertices, "intensity", std::nullopt);
  EXPECT_FALSE(missing.ok());
  EXPECT_NE(missing.error().find("\"intensity\""), std::string::npos) << missing.error();
  // The closing bracket right after x shows that the list property is left out of the names
  // offered.
  EXPECT_NE(missing.error().find("(it has x)"), std::string::npos) << missing.error();
  // This property exists, so the message must give its being a list as the reason.
  EXPECT_NE(ScalarColouring::Of(document, vertices, "neighbours", std::nullopt).error().find("list"),
            std::string::npos);
}

TEST(SplatLayout, FindsTheCaptureAndReadsItsTerms) {
  PlyDocument document = Vertices(2);
  // Everything but the three f_dc columns, opacity and rot_0, which are added below to show that a
  // partial set is not taken for a capture.
  for (const char* name : {"x", "y", "z", "scale_0", "scale_1", "scale_2", "rot_1", "rot_2", "rot_3", "f_rest_0"})
    ASSERT_EQ(document.AddScalar("vertex", name, std::vector<float>{0, 0}), "");
  const ostrel::PlyElementInfo* vertices = document.FindElement("vertex");
  EXPECT_FALSE(FindSplats(document, *vertices));
  // A base colour is 0.5 + 0.28209479 times the stored term, held to 0 to 1. For the first splat,
  // -10 gives about -2.3 and becomes 0, 10 gives about 3.3 and becomes 1, and 0 gives 0.5.
  ASSERT_EQ(document.AddScalar("vertex", "f_dc_0", std::vector<float>{-10, 0}), "");
  ASSERT_EQ(document.AddScalar("vertex", "f_dc_1", std::vector<float>{10, 1}), "");
  ASSERT_EQ(document.AddScalar("vertex", "f_dc_2", std::vector<float>{0, -1}), "");
  // The stored number is not the opacity itself: 0 must read as 0.5 and 40 as 1. Likewise a stored
  // scale of 0 must read as 1.
  ASSERT_EQ(document.AddScalar("vertex", "opacity", std::vector<float>{0, 40}), "");
  EXPECT_FALSE(FindSplats(document, *document.FindElement("vertex")));  // no rot_0 yet
  // The first rotation is (2, 0, 0, 0) and must come back at length 1. The second is all zeros,
  // where dividing by the length would give NaN.
  ASSERT_EQ(document.AddScalar("vertex", "rot_0", std::vector<float>{2, 0}), "");

  // The element is looked up again after the additions, so nothing here relies on the pointer
  // taken before them.
  const std::optional<SplatColumns> splats = FindSplats(document, *document.FindElement("vertex"));
  ASSERT_TRUE(splats);
  EXPECT_EQ(splats->size(), 2u);
  EXPECT_EQ(splats->restTerms, 1u);
  const pColour clamped = splats->BaseColour(0), base = splats->BaseColour(1);
  EXPECT_EQ(clamped.red, 0);
  EXPECT_EQ(clamped.green, 1);
  EXPECT_FLOAT_EQ(clamped.blue, 0.5f);
  EXPECT_FLOAT_EQ(base.green, 0.5f + 0.28209479f);
  EXPECT_FLOAT_EQ(splats->Opacity(0), 0.5f);
  EXPECT_FLOAT_EQ(splats->Opacity(1), 1);
  EXPECT_FLOAT_EQ(splats->Scale(0).x, 1);
  float q[4];
  splats->Rotation(0, q);
  EXPECT_EQ(q[0], 1);
  splats->Rotation(1, q);  // no length: the identity
  EXPECT_EQ(q[0], 1);
  EXPECT_EQ(q[1], 0);
}

}  // namespace
