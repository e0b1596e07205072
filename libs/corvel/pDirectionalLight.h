// Scene library - a light that shines from one direction.
#pragma once

#include "pLight.h"
#include "pVector3.h"

class pDirectionalLight : public pLight {
public:
  pDirectionalLight(const char* lightName, const pVector3& lightDirection)
      : pLight(lightName), direction(lightDirection) {}
  ~pDirectionalLight() override;

  pVector3 direction;
};
