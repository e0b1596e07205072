// Tests - the bounds of point arrays, walked on one thread or cut into pieces on several.
#include "PointBounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

std::uint32_t Bits(float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// The bounds one walk from the first point gives: of equal values the
// first met stays, non-finite points are passed over.
PointBounds Walked(const std::vector<pPoint3>& points) {
  PointBounds bounds;
  for (const pPoint3& p : points) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) continue;
    bounds.any = true;
    bounds.lo = pPoint3(std::min(bounds.lo.x, p.x), std::min(bounds.lo.y, p.y), std::min(bounds.lo.z, p.z));
    bounds.hi = pPoint3(std::max(bounds.hi.x, p.x), std::max(bounds.hi.y, p.y), std::max(bounds.hi.z, p.z));
  }
  return bounds;
}

void ExpectSameBits(const PointBounds& got, const PointBounds& expected) {
  EXPECT_EQ(got.any, expected.any);
  const float gotValues[6] = {got.lo.x, got.lo.y, got.lo.z, got.hi.x, got.hi.y, got.hi.z};
  const float expectedValues[6] = {expected.lo.x, expected.lo.y, expected.lo.z,
                                   expected.hi.x, expected.hi.y, expected.hi.z};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Bits(gotValues[i]), Bits(expectedValues[i])) << "bound " << i;
}

// Zeros of both signs, where the first met decides the bits, infinities and
// NaN, which are passed over, in arrays short enough for one walk and long
// enough to be cut into pieces.
TEST(BoundsOf, GivesTheBitsOfOneWalkOnAnyLength) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  for (const std::int32_t count : {0, 1, 7, 300000, 1200001}) {
    for (const bool negativeFirst : {false, true}) {
      std::vector<pPoint3> points(static_cast<std::size_t>(count));
      for (std::int32_t i = 0; i < count; ++i) {
        const bool negative = (i % 3 == 0) == negativeFirst;
        const float zero = negative ? -0.0f : 0.0f;
        points[std::size_t(i)] = pPoint3(zero, i % 5 == 0 ? -zero : zero, zero);
        if (i % 1000 == 17) points[std::size_t(i)].y = kNaN;
        if (i % 1000 == 18) points[std::size_t(i)].z = -kInf;
      }
      SCOPED_TRACE(std::to_string(count) + (negativeFirst ? " points, -0 first" : " points, 0 first"));
      ExpectSameBits(BoundsOf(points.data(), count), Walked(points));
    }
  }
}

TEST(BoundsOf, PassesOverPointsThatAreNotFinite) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  const std::vector<pPoint3> points = {pPoint3(kInf, 0, 0), pPoint3(1, 2, 3), pPoint3(-1, 5, -kInf),
                                       pPoint3(-2, -3, 4)};
  const PointBounds bounds = BoundsOf(points.data(), std::int32_t(points.size()));
  ASSERT_TRUE(bounds.any);
  EXPECT_EQ(bounds.lo.x, -2);
  EXPECT_EQ(bounds.lo.y, -3);
  EXPECT_EQ(bounds.lo.z, 3);
  EXPECT_EQ(bounds.hi.x, 1);
  EXPECT_EQ(bounds.hi.y, 2);
  EXPECT_EQ(bounds.hi.z, 4);
  EXPECT_FALSE(BoundsOf(points.data(), 1).any);
}

}  // namespace
