// Scene library - a direction in space.
#pragma once

struct pVector3 {
  float x, y, z;

  pVector3() : x(0), y(0), z(0) {}
  pVector3(float vx, float vy, float vz) : x(vx), y(vy), z(vz) {}
};
