// Tests - how far apart the page takes a cloud's points to lie: grids of known steps, scan lines, clouds of a
// few points, points that are not finite, and far outliers.
#include "PointSpacing.h"

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A columns x rows grid in the plane z = 0, of steps dx and dy.
std::vector<pPoint3> Grid(int columns, int rows, float dx, float dy) {
  std::vector<pPoint3> points;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) points.emplace_back(float(c) * dx, float(r) * dy, 0.0f);
  return points;
}

double SpacingOf(const std::vector<pPoint3>& points) { return TypicalSpacing(points.data(), points.size()); }

TEST(PointSpacing, GridsGiveTheDistanceToTheFourthNeighbour) {
  struct Case {
    int columns, rows;
    float dx, dy;
    double expected;
  } cases[] = {
      {300, 300, 0.01f, 0.01f, 0.01},   // a square grid: four neighbours one step away
      {400, 100, 0.005f, 0.02f, 0.01},  // scan lines 4 steps apart: two steps along the line
      {2000, 2000, 1.0f, 1.0f, 1.0},    // four million points, more than the samples
  };
  for (const Case& c : cases) {
    const double spacing = SpacingOf(Grid(c.columns, c.rows, c.dx, c.dy));
    EXPECT_NEAR(spacing, c.expected, 1e-3 * c.expected) << c.columns << " x " << c.rows;
  }
}

TEST(PointSpacing, PointsOnASphereAtRandomLieAboutTheirDensityApart) {
  // For points strewn evenly over an area A, the fourth neighbour lies about sqrt(4 A / (pi N)) away.
  std::vector<pPoint3> points;
  std::uint64_t seed = 1;
  auto uniform = [&]() {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return double(seed >> 11) / double(1ull << 53);
  };
  const int n = 100000;
  for (int i = 0; i < n; ++i) {
    const double z = 2 * uniform() - 1, angle = 2 * M_PI * uniform(), r = std::sqrt(1 - z * z);
    points.emplace_back(float(r * std::cos(angle)), float(r * std::sin(angle)), float(z));
  }
  const double expected = std::sqrt(4 * 4 * M_PI / (M_PI * n));
  EXPECT_NEAR(SpacingOf(points), expected, 0.15 * expected);
}

TEST(PointSpacing, FewPointsNonFiniteOnesAndOutliers) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  // Four points: each has three others, the farthest of which counts.
  EXPECT_NEAR(SpacingOf({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}), std::sqrt(2.0), 1e-6);
  EXPECT_NEAR(SpacingOf({{0, 0, 0}, {3, 4, 0}}), 5.0, 1e-6);
  EXPECT_EQ(SpacingOf({{1, 2, 3}}), 0);
  EXPECT_EQ(SpacingOf({{1, 2, 3}, {1, 2, 3}, {1, 2, 3}}), 0);  // no two apart
  EXPECT_EQ(SpacingOf({}), 0);
  EXPECT_NEAR(SpacingOf({{0, 0, 0}, {nan, 0, 0}, {inf, 0, 0}, {0, 0, 2}}), 2.0, 1e-6);

  // A grid with a few points a million steps away: the grid's step still.
  std::vector<pPoint3> points = Grid(200, 200, 1, 1);
  for (int k = 0; k < 5; ++k) points.emplace_back(1e6f * float(k + 1), 0.0f, 0.0f);
  EXPECT_NEAR(SpacingOf(points), 1.0, 1e-6);
}

}  // namespace
