// Scene library - a sphere, the space a scene is fitted into.
#pragma once

#include "pPoint3.h"

struct pSphere {
  pPoint3 centre;
  float radius;

  pSphere(const pPoint3& sphereCentre, float sphereRadius) : centre(sphereCentre), radius(sphereRadius) {}
};
