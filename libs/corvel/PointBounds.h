// Scene library - the bounds of the finite points of an array, worked out on several threads when it is long.
#pragma once

#include <cstdint>
#include <limits>

#include "pPoint3.h"

// The least and greatest coordinate on each axis of the finite points
// added, as a walk from the first of them gives them: of equal values
// (0 and -0) the first one met is kept.
struct PointBounds {
  static constexpr float kInf = std::numeric_limits<float>::infinity();
  bool any = false;  // a finite point was added
  pPoint3 lo{kInf, kInf, kInf};
  pPoint3 hi{-kInf, -kInf, -kInf};

  // Takes the bounds of points that come after those added so far: the
  // same as adding them one by one.
  void Merge(const PointBounds& later);
};

// The bounds of `count` points, in that order. Long arrays are cut into
// pieces bounded on every processor the process may run on, and the
// pieces merged in order, so that the result is the one walk's.
PointBounds BoundsOf(const pPoint3* points, std::int32_t count);
