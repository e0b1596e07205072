// Tests - faces of more than three vertices split into triangles that cover the polygon exactly.
#include "PolygonSplit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

struct PolygonCase {
  const char* name;
  std::vector<std::pair<float, float>> corners;  // in the x-y plane
};

// Twice the signed area of a polygon in the x-y plane.
double SignedArea2(const std::vector<Vec3>& p, const std::vector<std::int32_t>& ring) {
  double sum = 0;
  for (std::size_t i = 0; i < ring.size(); ++i) {
    const Vec3 a = p[std::size_t(ring[i])], b = p[std::size_t(ring[(i + 1) % ring.size()])];
    sum += double(a.x) * b.y - double(b.x) * a.y;
  }
  return sum;
}

// The corners of a list, for SplitPolygon and NewellNormal.
auto CornersOf(const std::vector<Vec3>& corners) {
  return [&corners](std::int32_t k) { return corners[std::size_t(k)]; };
}

class SplitPolygonCases : public ::testing::TestWithParam<PolygonCase> {};

// n - 2 triangles, wound as the polygon is, whose areas add up to the
// polygon's: no triangle pokes out of a concave polygon, none overlaps
// another.
TEST_P(SplitPolygonCases, TrianglesTileThePolygonInItsWinding) {
  const PolygonCase& c = GetParam();
  std::vector<Vec3> corners;
  std::vector<std::int32_t> all;
  for (const auto& p : c.corners) {
    all.push_back(std::int32_t(corners.size()));
    corners.emplace_back(p.first, p.second, 0.25f);
  }
  const std::int32_t n = std::int32_t(corners.size());
  Vec3 normal = NewellNormal(n, CornersOf(corners));
  ASSERT_TRUE(Normalise(normal));
  PolygonTriangles split;
  EXPECT_GT(SplitPolygon(n, normal, CornersOf(corners), split), 0);

  ASSERT_EQ(split.count, n - 2);
  const double polygon = SignedArea2(corners, all);
  double sum = 0;
  for (std::int32_t t = 0; t < split.count; ++t) {
    const std::int32_t* triangle = split.corners + 3 * t;
    for (std::size_t k = 0; k < 3; ++k) {
      ASSERT_GE(triangle[k], 0);
      ASSERT_LT(triangle[k], n);
    }
    const double area = SignedArea2(corners, {triangle[0], triangle[1], triangle[2]});
    EXPECT_GE(area * polygon, 0) << "triangle " << t << " is wound against the polygon";
    sum += area;
  }
  EXPECT_NEAR(sum, polygon, 1e-4 * std::fabs(polygon));
}

std::vector<std::pair<float, float>> Reversed(std::vector<std::pair<float, float>> corners) {
  return {corners.rbegin(), corners.rend()};
}

const std::vector<std::pair<float, float>> kU = {{0, 0}, {3, 0}, {3, 3}, {2, 3},
                                                 {2, 1}, {1, 1}, {1, 3}, {0, 3}};

INSTANTIATE_TEST_SUITE_P(
    PolygonSplit, SplitPolygonCases,
    ::testing::Values(
        PolygonCase{"square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
        PolygonCase{"dart", {{0, 0}, {2, 1}, {4, 0}, {2, 3}}},
        PolygonCase{"dart_from_its_reflex_corner", {{2, 1}, {4, 0}, {2, 3}, {0, 0}}},
        PolygonCase{"u_shape", kU}, PolygonCase{"u_shape_clockwise", Reversed(kU)},
        PolygonCase{"l_shape", {{2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}, {0, 0}}},
        PolygonCase{
            "comb",
            {{0, 0}, {5, 0}, {5, 3}, {4, 3}, {4, 1}, {3, 1}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}}},
        PolygonCase{"corner_on_a_straight_edge", {{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}}}),
    [](const ::testing::TestParamInfo<PolygonCase>& info) { return std::string(info.param.name); });

TEST(PolygonSplit, PolygonThatCrossesItselfStillGivesNMinusTwoTriangles) {
  // A bow tie has no ear to clip at its crossing: what is left is a fan.
  const std::vector<Vec3> corners = {{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}, {1, -1, 0}};
  PolygonTriangles split;
  SplitPolygon(5, Vec3(0, 0, 1), CornersOf(corners), split);
  EXPECT_EQ(split.count, 3);
  for (std::int32_t k = 0; k < 3 * split.count; ++k)
    EXPECT_TRUE(split.corners[k] >= 0 && split.corners[k] < 5);
}

TEST(PolygonSplit, CornerCountsItHasNoRoomForGiveNoTriangles) {
  // Larger polygons are the caller's to fan; the split's room is fixed,
  // and no corner is looked at.
  for (std::int32_t count : {0, 2, kEarClipCorners + 1}) {
    PolygonTriangles split;
    split.count = 7;
    auto unread = [](std::int32_t k) {
      ADD_FAILURE() << "corner " << k << " read";
      return Vec3();
    };
    EXPECT_EQ(SplitPolygon(count, Vec3(0, 0, 1), unread, split), 0) << count;
    EXPECT_EQ(split.count, 0) << count;
  }
}

}  // namespace
