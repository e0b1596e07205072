// Tests - a splat capture's blocks in the page: each Gaussian's covariance from its scale and rotation in the
// fitted world, its colour and opacity as bytes, the same on any number of threads, and the JSON entry.
#include "SplatBlocks.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "PlyDocument.h"

namespace {

using ostrel::PlyDocument;

// A capture of the given splats; every column float.
struct Splat {
  // Capture's callers fill this by position, so the order of the fields matters. The scales are
  // logarithms and the rotation is a quaternion with its real part first: {1, 0, 0, 0} is no turn.
  float dc[3], opacity, logScale[3], rotation[4];
};

// Builds the document one column at a time, under the property names a splat file uses. The
// element is added first with its count, since the columns are then added to it by name. An empty
// string back from either call means success.
PlyDocument Capture(const std::vector<Splat>& splats) {
  PlyDocument document;
  EXPECT_EQ(document.AddElement("vertex", std::int64_t(splats.size())), "");
  auto column = [&](const std::string& name, auto value) {
    std::vector<float> values;
    for (const Splat& s : splats) values.push_back(value(s));
    EXPECT_EQ(document.AddScalar("vertex", name, values), "");
  };
  for (int k = 0; k < 3; ++k) {
    column("f_dc_" + std::to_string(k), [k](const Splat& s) { return s.dc[k]; });
    column("scale_" + std::to_string(k), [k](const Splat& s) { return s.logScale[k]; });
  }
  for (int k = 0; k < 4; ++k)
    column("rot_" + std::to_string(k), [k](const Splat& s) { return s.rotation[k]; });
  column("opacity", [](const Splat& s) { return s.opacity; });
  // A single higher-order column is enough for the tests that expect restTerms to be 1.
  column("f_rest_0", [](const Splat&) { return 0.0f; });
  return document;
}

// The document must have a "vertex" element, which Capture adds. Callers keep the document in a
// variable of their own while they use the columns.
SplatColumns ColumnsOf(const PlyDocument& document) {
  std::optional<SplatColumns> splats = FindSplats(document, *document.FindElement("vertex"));
  EXPECT_TRUE(splats);
  return *splats;
}

TEST(SplatBlocks, CovarianceIsTheRotatedScalesSquaredInTheFittedWorld) {
  // The file holds the logarithms of the scales, so these stand for 1, 2 and 3, and their squares
  // 1, 4 and 9 are the variances expected below.
  const float ln1 = 0, ln2 = std::log(2.0f), ln3 = std::log(3.0f);
  // A quaternion takes half the angle: 45 degrees here make a quarter turn, and the 22.5 degrees
  // below an eighth.
  const float c45 = std::cos(float(M_PI) / 4), s45 = std::sin(float(M_PI) / 4);
  const float c22 = std::cos(float(M_PI) / 8), s22 = std::sin(float(M_PI) / 8);
  // For the eighth of a turn the variances 4 and 9 mix evenly: yy and zz are (4 + 9) / 2 = 6.5,
  // and yz is (4 - 9) / 2 = -2.5. The fit's scale enters squared, so 0.5 turns 9 into 2.25. One
  // scale too large for a float empties the whole matrix, not just its own axis.
  const struct {
    const char* what;
    float logScale[3], rotation[4], fitScale;
    float expected[6];  // xx xy xz yy yz zz
  } cases[] = {
      // clang-format off
      {"the identity: the scales squared", {ln1, ln2, ln3}, {1, 0, 0, 0}, 1, {1, 0, 0, 4, 0, 9}},
      {"fitted by half: a quarter of it", {ln1, ln2, ln3}, {1, 0, 0, 0}, 0.5f, {0.25f, 0, 0, 1, 0, 2.25f}},
      {"a quarter turn about z swaps x and y", {ln1, ln2, ln3}, {c45, 0, 0, s45}, 1, {4, 0, 0, 1, 0, 9}},
      {"an eighth of a turn about x mixes y and z", {ln1, ln2, ln3}, {c22, s22, 0, 0}, 1, {1, 0, 0, 6.5f, -2.5f, 6.5f}},
      {"a quaternion of any length is normalised", {ln1, ln2, ln3}, {2 * c45, 0, 0, 2 * s45}, 1, {4, 0, 0, 1, 0, 9}},
      {"a scale beyond a float: all zero", {1000, ln2, ln3}, {1, 0, 0, 0}, 1, {0, 0, 0, 0, 0, 0}},
      // clang-format on
  };
  std::vector<Splat> splats;
  for (const auto& c : cases) {
    Splat splat = {};
    std::copy(std::begin(c.logScale), std::end(c.logScale), splat.logScale);
    std::copy(std::begin(c.rotation), std::end(c.rotation), splat.rotation);
    splats.push_back(splat);
  }
  const PlyDocument document = Capture(splats);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].what);
    // Each case alone, since the fit's scale is the page's, one for all splats.
    const SplatBlocks blocks = MakeSplatBlocks(ColumnsOf(document), cases[i].fitScale);
    ASSERT_EQ(blocks.covariance.size(), 6 * splats.size());
    // Splat i owns the six floats from 6 * i on. The others in the blocks were made with this
    // case's fit too, and are checked in their own turn.
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(blocks.covariance[6 * i + k], cases[i].expected[k], 1e-5) << k;
  }
}

TEST(SplatBlocks, ColoursAreTheBaseColourAndOpacityOrTheColoursGivenOfTheSplatsKept) {
  const PlyDocument document =
      Capture({{{-10, 0, 10}, 0, {0, 0, 0}, {1, 0, 0, 0}}, {{1, -1, 0}, 40, {0, 0, 0}, {1, 0, 0, 0}}});
  const SplatBlocks blocks = MakeSplatBlocks(ColumnsOf(document), 1);
  EXPECT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks.restTerms, 1u);
  // 0.5 + 0.28209479 f_dc, clamped, and the logistic of the opacity, to bytes.
  const std::vector<std::uint8_t> expected = {0, 128, 255, 128, 199, 56, 128, 255};
  // Worked for the second splat: 0.5 + 0.282 = 0.782 gives 199, 0.5 - 0.282 = 0.218 gives 56, and
  // 0 gives 127.5, rounded up to 128. Opacity 0 becomes 128 as well, while 40 saturates at 255.
  EXPECT_EQ(blocks.colours, expected);
  // Given colours replace the base colour but not the alpha, which still comes from the opacity.
  // The 2 lies outside the range and is clamped to 255.
  const pColour given[2] = {pColour(1, 0.5f, 0), pColour(0, 0, 2)};
  const SplatBlocks coloured = MakeSplatBlocks(ColumnsOf(document), 1, given);
  EXPECT_EQ(coloured.colours, (std::vector<std::uint8_t>{255, 128, 0, 128, 0, 0, 255, 255}));
  EXPECT_NE(SplatPanelText(blocks).find("f_rest_*"), std::string::npos);
  // A subsample: the splats kept alone, in its order.
  const std::vector<std::uint32_t> kept = {1};
  // Given colours are looked up by the splat's index in the file, not by its place in the
  // subsample: keeping splat 1 yields given[1], blue.
  const SplatBlocks subsample = MakeSplatBlocks(ColumnsOf(document), 1, given, 0, &kept);
  EXPECT_EQ(subsample.colours, (std::vector<std::uint8_t>{0, 0, 255, 255}));
  EXPECT_EQ(subsample.covariance.size(), 6u);
}

TEST(SplatBlocks, ManySplatsComeOutTheSameOnAnyNumberOfThreads) {
  // More than a thread's share, so that the pieces meet.
  std::vector<Splat> splats(200000);
  // Scales, rotations and colours change from splat to splat, so a piece written to the wrong
  // place or left out would show.
  for (std::size_t i = 0; i < splats.size(); ++i) {
    const float t = float(i) * 1e-4f;
    splats[i] = {{std::sin(t), std::cos(t), t}, t - 5, {-t, t / 2, -1}, {std::cos(t), std::sin(t), t, 1 - t}};
  }
  const PlyDocument document = Capture(splats);
  const SplatBlocks one = MakeSplatBlocks(ColumnsOf(document), 0.25f, nullptr, 1);
  const SplatBlocks many = MakeSplatBlocks(ColumnsOf(document), 0.25f, nullptr, 7);
  // Compared exactly, without a tolerance: the result of a splat must not depend on which piece it
  // falls into.
  EXPECT_EQ(one.colours, many.colours);
  EXPECT_EQ(one.covariance, many.covariance);
  EXPECT_EQ(one.size(), splats.size());
}

TEST(SplatBlocks, TheJsonEntryNamesItsBlocksAndCounts) {
  const PlyDocument document = Capture({{{0, 0, 0}, 0, {0, 0, 0}, {1, 0, 0, 0}},
                                        {{0, 0, 0}, 0, {0, 0, 0}, {1, 0, 0, 0}},
                                        {{0, 0, 0}, 0, {0, 0, 0}, {1, 0, 0, 0}}});
  const SplatBlocks blocks = MakeSplatBlocks(ColumnsOf(document), 1);
  std::map<std::size_t, std::pair<const void*, std::size_t>> added;
  const std::string json = SplatJson(blocks, [&](const void* bytes, std::size_t size) {
    // The size is taken before the insertion, so the first block gets key 4. The return then sees
    // one entry more and gives 1 + 3 = 4, the same number.
    added[added.size() + 4] = {bytes, size};
    return added.size() + 3;
  });
  EXPECT_EQ(json,
            ",\n     \"splats\": {\"count\": 3, \"restTerms\": 1,\n"
            "      \"colours\": {\"block\": 4, \"type\": \"uint8\", \"count\": 12},\n"
            "      \"covariance\": {\"block\": 5, \"type\": \"float32\", \"count\": 18}}");
  // The addresses are compared as well, so the callback must be handed the blocks' own arrays, not
  // copies. The sizes are in bytes: 3 splats x 4 bytes = 12, and 3 x 6 floats x 4 bytes = 72.
  EXPECT_EQ(added[4], std::make_pair(static_cast<const void*>(blocks.colours.data()), std::size_t(12)));
  EXPECT_EQ(added[5], std::make_pair(static_cast<const void*>(blocks.covariance.data()), std::size_t(72)));
}

}  // namespace
