// Scene library - a named surface material.
#pragma once

#include <string>

#include "pSpectra.h"

// colour1, colour2 and colour3 are the ambient, diffuse and specular colours;
// factor is the specular exponent.
class pMaterial {
public:
  explicit pMaterial(const char* materialName) : name(materialName ? materialName : "") {}

  std::string name;
  pSpectra colour1, colour2, colour3;
  float factor = 0;
};
