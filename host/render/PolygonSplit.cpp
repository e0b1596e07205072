// ostrel's renderer - faces of more than three vertices split into triangles.
#include "PolygonSplit.h"

#include <cmath>

namespace {

struct Point2 {
  float u, v;
};

float Turn(Point2 a, Point2 b, Point2 c) {
  return (b.u - a.u) * (c.v - a.v) - (b.v - a.v) * (c.u - a.u);
}

// True when p lies in the closed triangle abc (counter-clockwise).
bool InTriangle(Point2 p, Point2 a, Point2 b, Point2 c) {
  return Turn(a, b, p) >= 0 && Turn(b, c, p) >= 0 && Turn(c, a, p) >= 0;
}

void Fan(const std::vector<std::int32_t>& ring, std::vector<std::int32_t>& triangles) {
  for (std::size_t i = 1; i + 1 < ring.size(); ++i)
    triangles.insert(triangles.end(), {ring[0], ring[i], ring[i + 1]});
}

}  // namespace

Vec3 NewellNormal(const Vec3* corners, std::int32_t count) {
  Vec3 normal;
  for (std::int32_t i = 0; i < count; ++i)
    normal = normal + NewellTerm(corners[i], corners[i + 1 < count ? i + 1 : 0]);
  return normal;
}

void SplitPolygon(const Vec3* corners, std::int32_t count, Vec3 normal, std::vector<std::int32_t>& triangles,
                  std::vector<std::int32_t>& ring) {
  ring.clear();
  for (std::int32_t i = 0; i < count; ++i) ring.push_back(i);
  if (count > kEarClipCorners) return Fan(ring, triangles);

  // Work in the plane of the two axes the normal leans on least, oriented so
  // that the polygon's own winding turns counter-clockwise there.
  const float ax = std::fabs(normal.x), ay = std::fabs(normal.y), az = std::fabs(normal.z);
  const int dropped = ax >= ay && ax >= az ? 0 : (ay >= az ? 1 : 2);
  const float sign = (dropped == 0 ? normal.x : dropped == 1 ? normal.y : normal.z) < 0 ? -1.0f : 1.0f;
  Point2 flat[kEarClipCorners];
  for (std::int32_t i = 0; i < count; ++i) {
    const Vec3 c = corners[i];
    flat[i] = dropped == 0   ? Point2{c.y, c.z * sign}
              : dropped == 1 ? Point2{c.z, c.x * sign}
                             : Point2{c.x, c.y * sign};
  }

  // Clip an ear at a time: a convex corner whose triangle holds no other
  // remaining corner. A polygon that has no ear left (it crosses itself, or
  // its remaining corners are in a line) is finished as a fan.
  auto isEar = [&](std::size_t at) {
    const std::size_t m = ring.size();
    const std::int32_t a = ring[(at + m - 1) % m], b = ring[at], c = ring[(at + 1) % m];
    if (!(Turn(flat[a], flat[b], flat[c]) > 0)) return false;
    for (const std::int32_t p : ring)
      if (p != a && p != b && p != c && InTriangle(flat[p], flat[a], flat[b], flat[c])) return false;
    return true;
  };
  std::size_t at = 0;
  while (ring.size() > 3) {
    const std::size_t m = ring.size();
    std::size_t tried = 0;
    for (; tried < m && !isEar(at); ++tried) at = (at + 1) % m;
    if (tried == m) return Fan(ring, triangles);
    triangles.insert(triangles.end(), {ring[(at + m - 1) % m], ring[at], ring[(at + 1) % m]});
    ring.erase(ring.begin() + std::ptrdiff_t(at));
    if (at >= ring.size()) at = 0;
  }
  triangles.insert(triangles.end(), {ring[0], ring[1], ring[2]});
}
