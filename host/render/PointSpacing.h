// ostrel's renderer - how far apart a point cloud's points lie on the image, estimated from the cells of a
// grid they fall in.
#pragma once

#include <cstdint>
#include <vector>

// The projected points are marked on a bitmap of the image's samples; the
// estimate then counts the occupied cells of ever coarser grids (cells of
// 1, 2, 4, ... samples a side). Once a grid's cells hold several points
// each on average, the cells a surface covers are about its area on the
// image, so the spacing of N points is the side of a cell times the square
// root of occupied cells over N. Work: the bitmap, then the occupied cells
// of each grid, never the points again. A closed surface counts the points
// of its back as well as its front, so its spacing comes out about 1/sqrt(2)
// of its front's alone. The marks are also counted in coarse cells, for
// how densely the points lie in each part of the image.
class PointSpacing {
public:
  static constexpr std::int32_t kCellSide = 16;  // samples, each way

  // Room for a grid of this many samples; throws std::bad_alloc.
  PointSpacing(std::int32_t width, std::int32_t height);

  // Marks the sample a point falls on (0 <= x < width, 0 <= y < height);
  // threads may mark at once, and the outcome does not depend on their
  // order.
  void Mark(std::int32_t x, std::int32_t y) {
    std::uint64_t* word = bits.data() + std::size_t(y) * std::size_t(wordsPerRow) + std::size_t(x >> 6);
    const std::uint64_t bit = std::uint64_t(1) << (x & 63);
    if (!(__atomic_load_n(word, __ATOMIC_RELAXED) & bit)) __atomic_fetch_or(word, bit, __ATOMIC_RELAXED);
    __atomic_fetch_add(&counts[Cell(x, y)], 1u, __ATOMIC_RELAXED);
  }

  // The coarse cells: how many, and the one that holds sample (x, y).
  std::size_t Cells() const { return counts.size(); }
  std::size_t Cell(std::int32_t x, std::int32_t y) const {
    return std::size_t(y / kCellSide) * std::size_t(cellsWide) + std::size_t(x / kCellSide);
  }
  // The points marked in a cell.
  std::uint32_t Count(std::size_t cell) const { return counts[cell]; }

  // The typical distance in samples between neighbouring points of the
  // `points` marked (each mark may stand for several points that fell on
  // one sample). Grids stop coarsening at cells of `widest` samples: points
  // that lie farther apart than that come out at about that much or more.
  // 0 when no point was marked.
  double Spacing(std::int64_t points, double widest) const;

private:
  std::int32_t width, height, wordsPerRow, cellsWide;
  std::vector<std::uint64_t> bits;
  std::vector<std::uint32_t> counts;  // per cell
};
