// ostrel's renderer - the lighting model: the scene's lights on a face's material, evaluated per pixel.
#include "Lighting.h"

#include <cmath>

#include "pDirectionalLight.h"

namespace {

Vec3 Colour(const pSpectra& s) {
  return {s.red, s.green, s.blue};
}
Vec3 Times(Vec3 a, Vec3 b) {
  return {a.x * b.x, a.y * b.y, a.z * b.z};
}

}  // namespace

Lighting::Lighting(const pScene& scene) {
  for (std::int32_t i = 0; i < scene.lights.CountItems(); ++i) {
    const pLight* light = scene.lights[i];
    if (!light) continue;
    Light l{Colour(light->colour1), Colour(light->colour2), Colour(light->colour3), Vec3(), false};
    if (auto* directional = dynamic_cast<const pDirectionalLight*>(light)) {
      l.toLight = Vec3(directional->direction.x, directional->direction.y, directional->direction.z);
      // A light without a usable direction still lights the ambient part.
      l.directional = Normalise(l.toLight);
    }
    lights.push_back(l);
  }
}

Vec3 Lighting::Shade(const pMaterial& material, Vec3 normal, Vec3 towardEye) const {
  Vec3 diffuseColour = Colour(material.colour2);
  if (Dot(normal, towardEye) < 0) {
    normal = -normal;
    diffuseColour = Vec3(kBackRed, kBackGreen, kBackBlue);
  }
  const Vec3 ambientColour = Colour(material.colour1), specularColour = Colour(material.colour3);
  Vec3 colour;
  for (const Light& light : lights) {
    colour = colour + Times(ambientColour, light.ambient);
    if (!light.directional) continue;
    const float incidence = Dot(normal, light.toLight);
    if (!(incidence > 0)) continue;
    colour = colour + Times(diffuseColour, light.diffuse) * incidence;
    Vec3 half = light.toLight + towardEye;
    if (!Normalise(half)) continue;
    const float cosine = Dot(normal, half);
    if (cosine > 0)
      colour = colour + Times(specularColour, light.specular) * std::pow(cosine, material.factor);
  }
  return colour;
}

const pMaterial& Lighting::FallbackMaterial() {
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
