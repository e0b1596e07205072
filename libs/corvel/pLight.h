// Scene library - the base of the scene's lights.
#pragma once

#include <string>

#include "pSpectra.h"

// colour1, colour2 and colour3 are the light's ambient, diffuse and specular colours.
class pLight {
public:
  explicit pLight(const char* lightName) : name(lightName ? lightName : "") {}
  virtual ~pLight();

  std::string name;
  pSpectra colour1, colour2, colour3;
};
