// ostrel's renderer - a 3-vector in single precision and the little arithmetic the renderer needs.
#pragma once

#include <cmath>

struct Vec3 {
  float x = 0, y = 0, z = 0;

  Vec3() = default;
  Vec3(float vx, float vy, float vz) : x(vx), y(vy), z(vz) {}
};

inline Vec3 operator+(Vec3 a, Vec3 b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vec3 operator-(Vec3 a, Vec3 b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec3 operator-(Vec3 a) {
  return {-a.x, -a.y, -a.z};
}
inline Vec3 operator*(Vec3 a, float s) {
  return {a.x * s, a.y * s, a.z * s};
}
inline float Dot(Vec3 a, Vec3 b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vec3 Cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The unit vector along v; false (and v unchanged) when v has no finite,
// non-zero length to divide by.
inline bool Normalise(Vec3& v) {
  const float length = std::sqrt(Dot(v, v));
  if (!(length > 0) || !std::isfinite(length)) return false;
  v = v * (1 / length);
  return true;
}
