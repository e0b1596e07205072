// ostrel's renderer - faces of more than three vertices split into triangles.
#pragma once

#include <cstdint>

#include "Vec3.h"

// The polygon's normal by Newell's method: the sum of the cross products of
// its edges, which is sound for concave and slightly non-planar polygons.
// `cornerAt(k)` gives corner k, 0 <= k < count, and is called once for each.
// Unnormalised; zero for a polygon without area.
template <typename CornerAt>
Vec3 NewellNormal(std::int32_t count, CornerAt cornerAt) {
  auto term = [](Vec3 a, Vec3 b) {
    return Vec3{(a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y)};
  };
  // The closing edge, from the last corner to the first, comes first.
  const Vec3 last = cornerAt(count - 1);
  Vec3 normal, previous = last;
  for (std::int32_t k = 0; k + 1 < count; ++k) {
    const Vec3 corner = cornerAt(k);
    normal = normal + term(previous, corner);
    previous = corner;
  }
  return normal + term(previous, last);
}

// Polygons up to this many corners are ear-clipped, so concave ones come out
// right. Larger ones are split as a fan from their first corner, triangle t
// (0 <= t < count - 2) being corners 0, t + 1 and t + 2: it costs time linear
// in their size however they are shaped, and the triangles can be taken one
// at a time, without room for the whole split.
constexpr std::int32_t kEarClipCorners = 32;

// The triangles of an ear-clipped polygon; only the first `count` are set.
struct PolygonTriangles {
  std::int32_t count = 0;                           // the polygon's corners less two
  std::int32_t corners[3 * (kEarClipCorners - 2)];  // three corner numbers per triangle
};

// A corner laid into the polygon's plane.
struct PlanePoint {
  float u, v;
};

// Lays corners into the plane of the two axes a polygon's normal leans on
// least, oriented so that the polygon's own winding turns counter-clockwise
// there.
class PlaneOfPolygon {
public:
  explicit PlaneOfPolygon(Vec3 normal);
  PlanePoint operator()(Vec3 c) const {
    return dropped == 0   ? PlanePoint{c.y, c.z * sign}
           : dropped == 1 ? PlanePoint{c.z, c.x * sign}
                          : PlanePoint{c.x, c.y * sign};
  }

private:
  int dropped;  // the axis left out: 0, 1 or 2 for x, y or z
  float sign;
};

// Splits the polygon of `count` corners laid into its plane, 3 to
// kEarClipCorners, into count - 2 triangles of corner numbers in
// [0, count) that cover it and keep its winding. Returns the work it took:
// a unit for each test of a corner as or against an ear.
std::int64_t ClipEars(const PlanePoint* corners, std::int32_t count, PolygonTriangles& triangles);

// Splits the polygon of `count` corners, 3 to kEarClipCorners, with the unit
// normal `normal`, as ClipEars does; `cornerAt(k)` gives corner k and is
// called once for each. Returns the work it took: ClipEars's and a unit for
// each corner laid into the plane. A count out of range gives no triangles.
template <typename CornerAt>
std::int64_t SplitPolygon(std::int32_t count, Vec3 normal, CornerAt cornerAt, PolygonTriangles& triangles) {
  triangles.count = 0;
  if (count < 3 || count > kEarClipCorners) return 0;
  const PlaneOfPolygon plane(normal);
  PlanePoint flat[kEarClipCorners];
  for (std::int32_t k = 0; k < count; ++k) flat[k] = plane(cornerAt(k));
  return count + ClipEars(flat, count, triangles);
}
