// ostrel's renderer - faces of more than three vertices split into triangles.
#include "PolygonSplit.h"

#include <cmath>

namespace {

float Turn(PlanePoint a, PlanePoint b, PlanePoint c) {
  return (b.u - a.u) * (c.v - a.v) - (b.v - a.v) * (c.u - a.u);
}

// True when p lies in the closed triangle abc (counter-clockwise).
bool InTriangle(PlanePoint p, PlanePoint a, PlanePoint b, PlanePoint c) {
  return Turn(a, b, p) >= 0 && Turn(b, c, p) >= 0 && Turn(c, a, p) >= 0;
}

void Add(PolygonTriangles& triangles, std::int32_t a, std::int32_t b, std::int32_t c) {
  std::int32_t* t = triangles.corners + 3 * triangles.count++;
  t[0] = a;
  t[1] = b;
  t[2] = c;
}

}  // namespace

PlaneOfPolygon::PlaneOfPolygon(Vec3 normal) {
  const float ax = std::fabs(normal.x), ay = std::fabs(normal.y), az = std::fabs(normal.z);
  dropped = ax >= ay && ax >= az ? 0 : (ay >= az ? 1 : 2);
  sign = (dropped == 0 ? normal.x : dropped == 1 ? normal.y : normal.z) < 0 ? -1.0f : 1.0f;
}

std::int64_t ClipEars(const PlanePoint* flat, std::int32_t count, PolygonTriangles& triangles) {
  triangles.count = 0;
  if (count < 3 || count > kEarClipCorners) return 0;
  std::int32_t ring[kEarClipCorners];  // the corners not yet clipped, in order
  for (std::int32_t i = 0; i < count; ++i) ring[i] = i;
  std::int64_t work = 0;

  // Clip an ear at a time: a convex corner whose triangle holds no other
  // remaining corner. A polygon that has no ear left (it crosses itself, or
  // its remaining corners are in a line) is finished as a fan.
  std::int32_t m = count;
  auto isEar = [&](std::int32_t at) {
    const std::int32_t a = ring[(at + m - 1) % m], b = ring[at], c = ring[(at + 1) % m];
    ++work;
    if (!(Turn(flat[a], flat[b], flat[c]) > 0)) return false;
    for (std::int32_t k = 0; k < m; ++k) {
      const std::int32_t p = ring[k];
      if (p == a || p == b || p == c) continue;
      ++work;
      if (InTriangle(flat[p], flat[a], flat[b], flat[c])) return false;
    }
    return true;
  };
  std::int32_t at = 0;
  while (m > 3) {
    std::int32_t tried = 0;
    for (; tried < m && !isEar(at); ++tried) at = (at + 1) % m;
    if (tried == m) break;
    Add(triangles, ring[(at + m - 1) % m], ring[at], ring[(at + 1) % m]);
    for (std::int32_t k = at; k + 1 < m; ++k) ring[k] = ring[k + 1];
    if (at >= --m) at = 0;
  }
  for (std::int32_t k = 1; k + 1 < m; ++k) Add(triangles, ring[0], ring[k], ring[k + 1]);
  return work;
}
