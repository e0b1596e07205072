// ostrel's renderer - how far apart a point cloud's points lie on the image, estimated from the cells of a
// grid they fall in.
#include "PointSpacing.h"

#include <cmath>

namespace {

// Points per occupied cell from which a grid's count of cells is taken as
// the area the points cover: about 2 a side.
constexpr double kPointsPerCell = 4;

}  // namespace

PointSpacing::PointSpacing(std::int32_t width, std::int32_t height)
    : width(width), height(height), wordsPerRow((width + 63) / 64),
      cellsWide((width + kCellSide - 1) / kCellSide), bits(std::size_t(wordsPerRow) * std::size_t(height), 0),
      counts(std::size_t(cellsWide) * std::size_t((height + kCellSide - 1) / kCellSide), 0) {}

double PointSpacing::Spacing(std::int64_t points, double widest) const {
  if (points <= 0) return 0;
  std::int64_t occupied = 0;
  for (std::uint64_t word : bits) occupied += __builtin_popcountll(word);
  if (occupied == 0) return 0;
  double side = 1;
  auto estimate = [&] { return side * std::sqrt(double(occupied) / double(points)); };
  if (double(points) >= kPointsPerCell * double(occupied) || side >= widest) return estimate();

  // Cells of 2 samples a side, taken from the marked bits; then each grid
  // from the one before.
  std::int32_t cellsWide = (width + 1) / 2, cellsHigh = (height + 1) / 2;
  std::vector<std::uint8_t> cells(std::size_t(cellsWide) * std::size_t(cellsHigh), 0);
  for (std::int32_t y = 0; y < height; ++y)
    for (std::int32_t w = 0; w < wordsPerRow; ++w)
      for (std::uint64_t word = bits[std::size_t(y) * std::size_t(wordsPerRow) + std::size_t(w)]; word;
           word &= word - 1) {
        const std::int32_t x = w * 64 + __builtin_ctzll(word);
        cells[std::size_t(y / 2) * std::size_t(cellsWide) + std::size_t(x / 2)] = 1;
      }
  for (;;) {
    side *= 2;
    occupied = 0;
    for (std::uint8_t c : cells) occupied += c;
    if (double(points) >= kPointsPerCell * double(occupied) || side >= widest ||
        (cellsWide == 1 && cellsHigh == 1))
      return estimate();
    const std::int32_t nextWide = (cellsWide + 1) / 2, nextHigh = (cellsHigh + 1) / 2;
    std::vector<std::uint8_t> next(std::size_t(nextWide) * std::size_t(nextHigh), 0);
    for (std::int32_t y = 0; y < cellsHigh; ++y)
      for (std::int32_t x = 0; x < cellsWide; ++x)
        if (cells[std::size_t(y) * std::size_t(cellsWide) + std::size_t(x)])
          next[std::size_t(y / 2) * std::size_t(nextWide) + std::size_t(x / 2)] = 1;
    cells.swap(next);
    cellsWide = nextWide;
    cellsHigh = nextHigh;
  }
}
