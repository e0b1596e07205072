// ostrel's HTML page - how far apart a cloud's points typically lie: the distance from a point to its near
// neighbours, the size the page gives its discs.
#include "PointSpacing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Cells searched outward from a point's own, at most, for its neighbour;
// points compared at most for one point (past them its nearest so far).
constexpr int kMostRings = 4;
// The neighbour whose distance is taken: the fourth nearest, which on a grid
// is the grid's step, on scan lines the half of their spacing or more, and
// on points strewn at random a distance that discs of it in radius leave
// little of the surface bare.
constexpr int kNeighbour = 4;
constexpr std::size_t kMostCompared = std::size_t(1) << 15;
// The grid spans each axis's 0.5th to 99.5th percentile, from this many
// points at most, so that a few far outliers do not put the rest into one
// cell; points beyond fall into the edge cells.
constexpr std::size_t kBoundsSample = std::size_t(1) << 16;

bool Finite(const pPoint3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

class SpacingGrid {
public:
  SpacingGrid(const pPoint3* points, std::size_t count) : points(points), count(count) {}

  double Median() {
    std::size_t finite = 0;
    for (std::size_t i = 0; i < count; ++i) finite += Finite(points[i]);
    if (finite < 2) return 0;
    Bounds();
    ChooseCells(finite);
    Sort(finite);

    std::vector<double> distances;
    const std::size_t samples = std::min(finite, kSpacingSamples);
    distances.reserve(samples);
    // The order is by cell, so evenly spaced places in it are spread over the cloud.
    for (std::size_t k = 0; k < samples; ++k) {
      const double d = Nearest(order[std::size_t((double(k) + 0.5) * double(finite) / double(samples))]);
      if (d > 0) distances.push_back(d);
    }
    if (distances.empty()) return 0;
    const auto middle = distances.begin() + std::ptrdiff_t(distances.size() / 2);
    std::nth_element(distances.begin(), middle, distances.end());
    return *middle;
  }

private:
  void Bounds() {
    const std::size_t step = count > kBoundsSample ? count / kBoundsSample : 1;
    std::vector<float> axis[3];
    for (std::size_t i = 0; i < count; i += step)
      if (Finite(points[i])) {
        axis[0].push_back(points[i].x);
        axis[1].push_back(points[i].y);
        axis[2].push_back(points[i].z);
      }
    for (int a = 0; a < 3; ++a) {
      std::vector<float>& v = axis[a];
      if (v.empty()) v.push_back(0);  // the sample met no finite point: the grid is one cell
      const std::size_t last = v.size() - 1;
      const auto low = v.begin() + std::ptrdiff_t(std::floor(0.005 * double(last)));
      const auto high = v.begin() + std::ptrdiff_t(std::ceil(0.995 * double(last)));
      std::nth_element(v.begin(), low, v.end());
      least[a] = *low;
      std::nth_element(v.begin(), high, v.end());
      most[a] = *high;
    }
  }

  // A cell side that makes about as many cells as points (fewer on a flat
  // or thin cloud's empty axes), found by halving the interval.
  void ChooseCells(std::size_t finite) {
    double widest = 0;
    for (int a = 0; a < 3; ++a) widest = std::max(widest, most[a] - least[a]);
    if (!(widest > 0)) widest = 1;
    auto cellsOf = [&](double side) {
      double cells = 1;
      for (int a = 0; a < 3; ++a) cells *= std::floor((most[a] - least[a]) / side) + 1;
      return cells;
    };
    double low = widest / double(finite) / 4, high = widest;  // many cells, and one
    for (int step = 0; step < 48; ++step) {
      const double middle = std::sqrt(low * high);
      (cellsOf(middle) > double(finite) ? low : high) = middle;
    }
    side = high;
    for (int a = 0; a < 3; ++a) cells[a] = std::int64_t(std::floor((most[a] - least[a]) / side)) + 1;
  }

  std::int64_t Axis(int a, float v) const {
    return std::min(cells[a] - 1, std::max<std::int64_t>(0, std::int64_t((double(v) - least[a]) / side)));
  }
  std::size_t Cell(std::int64_t x, std::int64_t y, std::int64_t z) const {
    return std::size_t((z * cells[1] + y) * cells[0] + x);
  }
  std::size_t CellOf(const pPoint3& p) const { return Cell(Axis(0, p.x), Axis(1, p.y), Axis(2, p.z)); }

  void Sort(std::size_t finite) {
    start.assign(std::size_t(cells[0] * cells[1] * cells[2]) + 1, 0);
    for (std::size_t i = 0; i < count; ++i)
      if (Finite(points[i])) ++start[CellOf(points[i]) + 1];
    for (std::size_t c = 1; c < start.size(); ++c) start[c] += start[c - 1];
    order.resize(finite);
    std::vector<std::uint32_t> filled(start.begin(), start.end() - 1);
    for (std::size_t i = 0; i < count; ++i)
      if (Finite(points[i])) order[filled[CellOf(points[i])]++] = std::uint32_t(i);
  }

  // The squared distances of the kNeighbour nearest points elsewhere found so far, ascending.
  struct Nearest4 {
    double d[kNeighbour] = {INFINITY, INFINITY, INFINITY, INFINITY};
    void Add(double v) {
      if (!(v < d[kNeighbour - 1])) return;
      int k = kNeighbour - 1;
      for (; k > 0 && d[k - 1] > v; --k) d[k] = d[k - 1];
      d[k] = v;
    }
    // The farthest of those found: the kNeighbour-th, or the last when fewer were.
    double Farthest() const {
      for (int k = kNeighbour - 1; k >= 0; --k)
        if (std::isfinite(d[k])) return std::sqrt(d[k]);
      return 0;
    }
  };

  // The distance from point i to its kNeighbour-th nearest point elsewhere
  // (the farthest of fewer when the cloud has no more); 0 when none is
  // within kMostRings cells.
  double Nearest(std::uint32_t i) const {
    const pPoint3& p = points[i];
    const std::int64_t at[3] = {Axis(0, p.x), Axis(1, p.y), Axis(2, p.z)};
    Nearest4 best;
    std::size_t compared = 0;
    for (int ring = 1; ring <= kMostRings; ++ring) {
      std::int64_t from[3], to[3];
      for (int a = 0; a < 3; ++a) {
        from[a] = std::max<std::int64_t>(0, at[a] - ring);
        to[a] = std::min(cells[a] - 1, at[a] + ring);
      }
      for (std::int64_t z = from[2]; z <= to[2]; ++z)
        for (std::int64_t y = from[1]; y <= to[1]; ++y)
          for (std::int64_t x = from[0]; x <= to[0]; ++x) {
            // Each ring's shell alone: the cells inside it were searched before.
            const std::int64_t apart =
                std::max({std::abs(x - at[0]), std::abs(y - at[1]), std::abs(z - at[2])});
            if (ring > 1 && apart < ring) continue;
            const std::size_t c = Cell(x, y, z);
            for (std::uint32_t k = start[c]; k < start[c + 1]; ++k) {
              const pPoint3& q = points[order[k]];
              const double dx = double(q.x) - p.x, dy = double(q.y) - p.y, dz = double(q.z) - p.z;
              const double d = dx * dx + dy * dy + dz * dz;
              if (d > 0) best.Add(d);
            }
            compared += start[c + 1] - start[c];
            if (compared > kMostCompared) return best.Farthest();
          }
      // Any point beyond the cells searched is more than `ring` cells away.
      if (best.d[kNeighbour - 1] <= (double(ring) * side) * (double(ring) * side)) return best.Farthest();
      bool whole = true;
      for (int a = 0; a < 3; ++a) whole = whole && from[a] == 0 && to[a] == cells[a] - 1;
      if (whole) return best.Farthest();
    }
    return best.Farthest();
  }

  const pPoint3* points;
  const std::size_t count;
  double least[3] = {INFINITY, INFINITY, INFINITY}, most[3] = {-INFINITY, -INFINITY, -INFINITY};
  double side = 1;
  std::int64_t cells[3] = {1, 1, 1};
  std::vector<std::uint32_t> start, order;  // per cell its first place in order; the finite points by cell
};

}  // namespace

double TypicalSpacing(const pPoint3* points, std::size_t count) {
  return SpacingGrid(points, count).Median();
}
