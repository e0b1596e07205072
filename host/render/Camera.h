// ostrel's renderer - the viewpoint: where the camera stands and how it projects the unit sphere onto the
// image.
#pragma once

#include <cstdint>

#include "Vec3.h"

// A perspective camera 3.5 units from the origin, looking at it from
// `azimuth` degrees about +y from the +z axis (positive toward +x) and
// `elevation` degrees above the x-z plane, with +y up (at an elevation of
// plus or minus 90, the image's right is where it is at that azimuth on the
// horizon). The default is a three-quarter view from the upper left, the
// side the reader's light shines from. The unit sphere, where a prepared
// scene lies, fills the smaller image dimension but for a tenth of margin,
// from every viewpoint, so a fitted model is always whole and centred. Pixel
// coordinates run right and down, with pixel (i, j) covering
// [i, i + 1) x [j, j + 1).
class Camera {
public:
  static constexpr float kDistance = 3.5f;
  static constexpr float kAzimuthDegrees = -30;
  static constexpr float kElevationDegrees = 20;
  // Points closer to the eye than this along the view axis are not drawn.
  static constexpr float kNear = 0.01f;

  Camera(std::int32_t width, std::int32_t height, float azimuth = kAzimuthDegrees,
         float elevation = kElevationDegrees);

  // Where a world point lands: its pixel coordinates and its nearness, the
  // reciprocal of its distance along the view axis (larger is nearer; it is
  // linear across a projected triangle, so it interpolates exactly). False
  // for a point that is not finite or not in front of the near plane.
  bool Project(Vec3 point, float& px, float& py, float& nearness) const {
    const Vec3 view = point - eye;
    const float depth = Dot(view, forward);
    if (!(depth >= kNear) || !std::isfinite(depth)) return false;
    nearness = 1 / depth;
    px = centreX + focal * Dot(view, right) * nearness;
    py = centreY - focal * Dot(view, up) * nearness;
    return std::isfinite(px) && std::isfinite(py);
  }

  // The unit vector from the surface seen at pixel coordinates (px, py)
  // toward the eye; the same for every depth along that pixel's ray.
  Vec3 TowardEye(float px, float py) const {
    Vec3 ray = forward + right * ((px - centreX) / focal) + up * ((centreY - py) / focal);
    Normalise(ray);
    return -ray;
  }

  Vec3 Eye() const { return eye; }

private:
  Vec3 eye, right, up, forward;
  float focal;  // pixels per unit of view-plane offset at depth 1
  float centreX, centreY;
};
