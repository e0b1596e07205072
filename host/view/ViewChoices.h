// ostrel's views - what the command line asks of the picture and the page beyond the viewpoint: the up
// axis, the property the points are coloured by, and whether the page keeps every point.
#pragma once

#include <optional>
#include <string>

#include "UpAxis.h"

// The values a colour map spans: LO takes its first colour, HI its last.
struct ColourRange {
  double lo = 0, hi = 1;
};

struct ViewChoices {
  UpAxis up = UpAxis::PlusY;                 // --up
  std::string colourBy;                      // --colour-by: a scalar vertex property; empty for the file's colours
  std::optional<ColourRange> colourRange;    // --colour-range; none: the values' 1st to 99th percentile
  bool htmlAll = false;                      // --html-all: the page keeps every point of a large cloud
};
