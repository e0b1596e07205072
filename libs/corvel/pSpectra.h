// Scene library - a colour as three spectral components.
#pragma once

struct pSpectra {
  float red = 0, green = 0, blue = 0;

  void Set(float r, float g, float b) {
    red = r;
    green = g;
    blue = b;
  }
};
