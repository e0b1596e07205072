// ostrel's views - the colour maps a property's values are shown with: viridis for measures, a qualitative
// palette for labels.
#pragma once

#include <cstdint>

struct MapColour {
  std::uint8_t red, green, blue;
};

// Viridis, perceptually uniform from dark blue (low) to yellow (high), in
// kViridisSteps steps: step 0 is the lowest value's colour.
constexpr int kViridisSteps = 256;
const MapColour* Viridis();

// A qualitative palette of kCategoryColours distinct colours, for labels:
// the k-th smallest value takes colour k.
constexpr int kCategoryColours = 10;
const MapColour* CategoryColours();

// The colour of a value the map cannot place (not a number).
constexpr MapColour kNoValueColour = {128, 128, 128};
