// Scene library - a texture coordinate.
#pragma once

// A point of the texture's plane: u across, v up. Two floats and nothing
// more: arrays copy it bytewise.
struct pTexCoord {
  float u = 0, v = 0;

  pTexCoord() = default;
  pTexCoord(float tu, float tv) : u(tu), v(tv) {}
};
