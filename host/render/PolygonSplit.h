// ostrel's renderer - faces of more than three vertices split into triangles.
#pragma once

#include <cstdint>
#include <vector>

#include "Vec3.h"

// The polygon's normal by Newell's method: the sum of the cross products of
// its edges, which is sound for concave and slightly non-planar polygons.
// Unnormalised; zero for a polygon without area.
Vec3 NewellNormal(const Vec3* corners, std::int32_t count);

// The share of the edge a -> b in that sum.
inline Vec3 NewellTerm(Vec3 a, Vec3 b) {
  return {(a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y)};
}

// Polygons up to this many corners are ear-clipped, so concave ones come out
// right; larger ones are split as a fan, which costs time linear in their
// size however they are shaped.
constexpr std::int32_t kEarClipCorners = 32;

// Appends to `triangles` the corner numbers (three per triangle, each in
// [0, count)) of triangles that cover the polygon of `count` >= 3 corners
// with the unit normal `normal`. The triangles keep the polygon's winding.
// `scratch` is working room the caller may keep between calls.
void SplitPolygon(const Vec3* corners, std::int32_t count, Vec3 normal, std::vector<std::int32_t>& triangles,
                  std::vector<std::int32_t>& scratch);
