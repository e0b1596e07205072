// ostrel's renderer - the lighting model: the scene's lights and a fill from the eye on a surface's colours,
// evaluated per pixel.
#pragma once

#include <vector>

#include "Vec3.h"
#include "pColour.h"
#include "pMaterial.h"
#include "pScene.h"

// What a surface reflects: its ambient, diffuse and specular colours and the
// specular exponent, from a material and, where the surface has one, a
// vertex colour.
struct SurfaceColours {
  Vec3 ambient, diffuse, specular;
  float factor = 0;

  explicit SurfaceColours(const pMaterial& material);
  // The vertex colour takes the place of the material's diffuse colour, and
  // of its ambient colour at the material's ambient strength (the mean of
  // its ambient components); the specular part stays the material's. The
  // colour's alpha is not used: surfaces are drawn opaque.
  void UseColour(Vec3 rgb);
};

// Blinn-Phong lighting from the scene's lights, with a fill from the eye.
// Each light adds its ambient colour times the ambient colour; a directional
// light also adds, on the side it shines on, its diffuse colour times the
// diffuse colour times the cosine of incidence, and its specular colour
// times the specular colour times the cosine of the half-angle raised to the
// factor. A directional light's `direction` points from the scene toward the
// light; lights of other kinds give their ambient part only. The fill is a
// soft white light of strength kFill from the eye, diffuse only and wrapped
// (it falls from full on a surface seen head-on to half on one seen
// edge-on), so that every surface the camera sees shows its shape and
// colour whatever the scene's lights: one seen head-on is at least kFill
// times its diffuse colour.
class Lighting {
public:
  static constexpr float kFill = 0.4f;
  // The diffuse colour of faces seen from behind when winding is shown.
  static constexpr float kBackRed = 0.6f, kBackGreen = 0.15f, kBackBlue = 0.15f;

  explicit Lighting(const pScene& scene);

  // The colour of a surface with these colours and unit normal, seen along
  // the unit vector `towardEye`; components are not clamped. The normal is
  // taken as given: a caller that lights both sides turns it toward the eye.
  Vec3 Shade(const SurfaceColours& surface, Vec3 normal, Vec3 towardEye) const;

  // The colour of a point without a normal: facing the eye and lit from it
  // alone, by a white light of strength kEyeLight, with the scene's ambient
  // light. Such a point has no direction of its own for the scene's lights
  // to fall on; one with a normal is lit by Shade.
  static constexpr float kEyeLight = 0.85f;
  Vec3 ShadePoint(const SurfaceColours& surface) const;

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
