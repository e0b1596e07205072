// Scene library - a colour with opacity, as a vertex carries it.
#pragma once

// Red, green, blue and alpha, each from 0 to 1 as a rule (values outside
// are kept as given). Four floats and nothing more: arrays copy it bytewise.
struct pColour {
  float red = 0, green = 0, blue = 0, alpha = 1;

  pColour() = default;
  pColour(float r, float g, float b, float a = 1) : red(r), green(g), blue(b), alpha(a) {}
};
