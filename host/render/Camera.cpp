// ostrel's renderer - the viewpoint: where the camera stands and how it projects the unit sphere onto the
// image.
#include "Camera.h"

#include <algorithm>

Camera::Camera(std::int32_t width, std::int32_t height, float azimuthDegrees, float elevationDegrees) {
  const double degree = 3.14159265358979323846 / 180;
  const double azimuth = azimuthDegrees * degree, elevation = elevationDegrees * degree;
  eye = Vec3(float(std::sin(azimuth) * std::cos(elevation)), float(std::sin(elevation)),
             float(std::cos(azimuth) * std::cos(elevation))) *
        kDistance;
  forward = -eye;
  Normalise(forward);
  // Level whatever the elevation: straight above or below the origin, the
  // cross product of the view axis and +y would have no length.
  right = Vec3(float(std::cos(azimuth)), 0, float(-std::sin(azimuth)));
  up = Cross(right, forward);

  // The sphere's outline is a cone of half-angle asin(1 / distance) about
  // the view axis; it spans the smaller dimension less the margin.
  constexpr double kMargin = 1.1;
  const double halfAngleTangent = std::tan(std::asin(1.0 / kDistance)) * kMargin;
  focal = float(0.5 * std::min(width, height) / halfAngleTangent);
  centreX = 0.5f * float(width);
  centreY = 0.5f * float(height);
}
