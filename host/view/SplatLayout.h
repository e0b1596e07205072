// ostrel's views - a Gaussian-splatting capture: the vertex properties that make each point a Gaussian,
// and what they mean.
#pragma once

#include <cmath>
#include <cstddef>
#include <optional>

#include "PlyDocument.h"
#include "Vec3.h"
#include "pColour.h"

// The layout the 3-D Gaussian-splatting tools write: per vertex, the base
// colour's spherical-harmonic coefficients f_dc_0..2, opacity as a logit,
// the axes' log scales scale_0..2 and the rotation as a quaternion
// rot_0..3 (w first), plus optional higher-order terms f_rest_*.
struct SplatColumns {
  ostrel::PlyScalarView dc[3], opacity, scale[3], rotation[4];
  std::size_t restTerms = 0;  // f_rest_* properties: view-dependent colour, not drawn

  std::size_t size() const { return opacity.size(); }

  // The colour seen from every side: 0.5 plus the zeroth-order harmonic's
  // constant times f_dc, clamped to 0..1; alpha 1.
  pColour BaseColour(std::size_t i) const {
    constexpr double kHarmonic0 = 0.28209479177387814;
    auto component = [&](int k) {
      const double c = 0.5 + kHarmonic0 * dc[k].Double(i);
      return float(c > 0 ? (c < 1 ? c : 1) : 0);  // NaN becomes 0
    };
    return pColour(component(0), component(1), component(2));
  }
  // The opacity, 0 to 1: the logistic function of the stored logit.
  float Opacity(std::size_t i) const {
    const double o = 1 / (1 + std::exp(-opacity.Double(i)));
    return float(o >= 0 ? o : 0);
  }
  // The Gaussian's standard deviations along its own axes, in the file's units.
  Vec3 Scale(std::size_t i) const {
    return Vec3(float(std::exp(scale[0].Double(i))), float(std::exp(scale[1].Double(i))),
                float(std::exp(scale[2].Double(i))));
  }
  // The rotation as a unit quaternion w, x, y, z; the identity when the
  // stored one has no length or is not finite.
  void Rotation(std::size_t i, float q[4]) const {
    double r[4], length = 0;
    for (int k = 0; k < 4; ++k) {
      r[k] = rotation[k].Double(i);
      length += r[k] * r[k];
    }
    length = std::sqrt(length);
    if (!(length > 0) || !std::isfinite(length)) {
      q[0] = 1, q[1] = q[2] = q[3] = 0;
      return;
    }
    for (int k = 0; k < 4; ++k) q[k] = float(r[k] / length);
  }
};

// The splat columns of the `vertices` element when it has all of f_dc_0..2,
// opacity, scale_0..2 and rot_0..3 as scalars whose values the document
// holds, one per instance read; none otherwise.
std::optional<SplatColumns> FindSplats(const ostrel::PlyDocument& document, const ostrel::PlyElementInfo& vertices);
