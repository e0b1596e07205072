// ostrel's renderer - the lighting model: the scene's lights on a face's material, evaluated per pixel.
#pragma once

#include <vector>

#include "Vec3.h"
#include "pMaterial.h"
#include "pScene.h"

// Blinn-Phong lighting from the scene's lights. Each light adds its ambient
// colour times the material's colour1; a directional light also adds, on the
// side it shines on, its diffuse colour times colour2 times the cosine of
// incidence, and its specular colour times colour3 times the cosine of the
// half-angle raised to the material's factor. A directional light's
// `direction` points from the scene toward the light. Lights of other kinds
// give their ambient part only.
//
// A face seen from behind (its normal, by the right-hand rule over its
// vertex order, turned away from the eye) is lit from its other side with a
// red diffuse colour, so that a model with faces wound the wrong way shows it.
class Lighting {
public:
  static constexpr float kBackRed = 0.6f, kBackGreen = 0.15f, kBackBlue = 0.15f;

  explicit Lighting(const pScene& scene);

  // The colour of a surface with this material and unit normal, seen along
  // the unit vector `towardEye`; components are not clamped.
  Vec3 Shade(const pMaterial& material, Vec3 normal, Vec3 towardEye) const;

  // The material of faces that have none, and of point clouds in a scene
  // without materials.
  static const pMaterial& FallbackMaterial();

private:
  struct Light {
    Vec3 ambient, diffuse, specular;
    Vec3 toLight;      // unit
    bool directional;  // false: ambient only
  };
  std::vector<Light> lights;
};
