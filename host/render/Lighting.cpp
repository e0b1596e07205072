// ostrel's renderer - the lighting model: the scene's lights and a fill from the eye on a surface's colours,
// evaluated per pixel.
#include "Lighting.h"

#include <cmath>

#include "pDirectionalLight.h"

namespace {

Vec3 ColourOf(const pSpectra& s) {
  return {s.red, s.green, s.blue};
}
Vec3 Times(Vec3 a, Vec3 b) {
  return {a.x * b.x, a.y * b.y, a.z * b.z};
}

}  // namespace

SurfaceColours::SurfaceColours(const pMaterial& material)
    : ambient(ColourOf(material.colour1)),
      diffuse(ColourOf(material.colour2)),
      specular(ColourOf(material.colour3)),
      factor(material.factor) {}

void SurfaceColours::UseColour(Vec3 rgb) {
  // The strength is the mean of the ambient colour still held, so call this once on a fresh
  // object: a second call would scale by the first colour too. Ambient 0.1 throughout with rgb (1,
  // 0.5, 0) gives (0.1, 0.05, 0).
  ambient = rgb * ((ambient.x + ambient.y + ambient.z) / 3);
  diffuse = rgb;
}

Lighting::Lighting(const pScene& scene) {
  for (std::int32_t i = 0; i < scene.lights.CountItems(); ++i) {
    const pLight* light = scene.lights[i];
    if (!light) continue;
    Light l{ColourOf(light->colour1), ColourOf(light->colour2), ColourOf(light->colour3), Vec3(), false};
    if (auto* directional = dynamic_cast<const pDirectionalLight*>(light)) {
      l.toLight = Vec3(directional->direction.x, directional->direction.y, directional->direction.z);
      // A light without a usable direction still lights the ambient part.
      l.directional = Normalise(l.toLight);
    }
    lights.push_back(l);
  }
}

Vec3 Lighting::Shade(const SurfaceColours& surface, Vec3 normal, Vec3 towardEye) const {
  // Wrapped: half strength on a surface seen edge-on, none on one facing away.
  const float facing = Dot(normal, towardEye);
  // Rounding can take the dot product of two unit vectors just below -1, where the fill would turn
  // negative and darken the sum. Head-on, the factor is 0.4 * 0.5 * 2 = 0.4; edge-on, 0.2.
  Vec3 colour = facing > -1 ? surface.diffuse * (kFill * 0.5f * (1 + facing)) : Vec3();
  for (const Light& light : lights) {
    colour = colour + Times(surface.ambient, light.ambient);
    if (!light.directional) continue;
    const float incidence = Dot(normal, light.toLight);
    // Written negated so that a NaN incidence is skipped as well.
    if (!(incidence > 0)) continue;
    colour = colour + Times(surface.diffuse, light.diffuse) * incidence;
    Vec3 half = light.toLight + towardEye;
    // A light exactly opposite the eye leaves no half vector; its diffuse part is already added.
    if (!Normalise(half)) continue;
    const float cosine = Dot(normal, half);
    // A positive base keeps pow from giving NaN for a fractional factor.
    if (cosine > 0)
      colour = colour + Times(surface.specular, light.specular) * std::pow(cosine, surface.factor);
  }
  return colour;
}

Vec3 Lighting::ShadePoint(const SurfaceColours& surface) const {
  Vec3 colour = surface.diffuse * kEyeLight;
  for (const Light& light : lights) colour = colour + Times(surface.ambient, light.ambient);
  return colour;
}

const pMaterial& Lighting::FallbackMaterial() {
  // Built once, on first use, even when lighting threads arrive together; callers may keep its
  // address.
  static const pMaterial fallback = [] {
    pMaterial m("fallback");
    m.colour1.Set(0.1f, 0.1f, 0.1f);
    m.colour2.Set(0.6f, 0.6f, 0.6f);
    m.colour3.Set(0.3f, 0.3f, 0.3f);
    m.factor = 20;
    return m;
  }();
  return fallback;
}
