// ostrel's renderer - the depth buffer: at each pixel, the nearest surface drawn so far and which item it
// belongs to.
#pragma once

#include <cstdint>

#include "ScreenVertex.h"
#include "WorkArray.h"

// One 64-bit word per pixel: the nearness's bits above the item's number, so
// that the larger word is the nearer surface and, at equal nearness, the
// larger number. Threads draw into it at once: a word only ever grows, by
// compare-and-swap, so the outcome does not depend on the order of drawing.
// Word 0 is a pixel nothing covers.
class VisibilityBuffer {
public:
  VisibilityBuffer(std::int32_t imageWidth, std::int32_t imageHeight);

  // Empties rows [from, to); rows are shared out among threads.
  void Clear(std::int32_t from, std::int32_t to);

  // Draws the pixels whose centres the triangle covers, in either winding,
  // as item `item`. Edges shared by two triangles draw each pixel on them
  // once (the top-left rule), so a mesh has no cracks and no doubly drawn
  // seams. Returns the work it took: one unit for the triangle, one per
  // row it spans and one per pixel it looked at.
  std::int64_t DrawTriangle(ScreenVertex a, ScreenVertex b, ScreenVertex c, std::uint32_t item);

  // Draws the pixels whose centres lie within `radius` pixels of the point,
  // all at the point's nearness; returns the work it took, as DrawTriangle
  // does (a unit for the disc, one per row and one per pixel). With `share`
  // below kWholeDisc, only about share / 2^32 of those pixels are drawn,
  // each chosen by a hash of the item and the pixel: a point of that
  // opacity lets the rest show what lies behind it, so that the mean of a
  // few pixels blends it over what is there in the proportion of its
  // opacity (screen-door transparency). Which pixels depends on nothing
  // else, so the outcome is the same on any number of threads.
  static constexpr std::uint32_t kWholeDisc = UINT32_MAX;
  std::int64_t DrawDisc(ScreenVertex point, float radius, std::uint32_t item,
                        std::uint32_t share = kWholeDisc);

  const std::uint64_t* Row(std::int32_t y) const {
    return words.Data() + std::size_t(y) * std::size_t(width);
  }

  // Whether a word holds a surface, and whose.
  static bool Covered(std::uint64_t word) { return word != 0; }
  static std::uint32_t Item(std::uint64_t word) { return std::uint32_t(word); }

private:
  // Bounding boxes at least this wide are walked span by span.
  static constexpr std::int32_t kSpanWidth = 16;

  // Narrows [from, to] to the pixels of a row where an edge function that
  // is `value` at the row's first pixel and grows by `step` per pixel is
  // not negative; false when none is left.
  static bool Span(std::int64_t value, std::int64_t step, std::int64_t& from, std::int64_t& to);

  static void Keep(std::uint64_t* pixel, std::uint64_t word) {
    std::uint64_t old = __atomic_load_n(pixel, __ATOMIC_RELAXED);
    while (word > old &&
           !__atomic_compare_exchange_n(pixel, &old, word, true, __ATOMIC_RELAXED, __ATOMIC_RELAXED)) {
    }
  }

  std::int32_t width, height;
  WorkArray<std::uint64_t> words;
};
