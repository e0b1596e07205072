// Scene library - a point in space.
#pragma once

// Three floats and nothing more: arrays of points copy them bytewise.
struct pPoint3 {
  float x, y, z;

  pPoint3() : x(0), y(0), z(0) {}
  pPoint3(float px, float py, float pz) : x(px), y(py), z(pz) {}
};
