// ostrel's HTML page - how far apart a cloud's points typically lie: the distance from a point to its near
// neighbours, the size the page gives its discs.
#pragma once

#include <cstddef>

#include "pPoint3.h"

// The median distance from a spread sample of the finite points (at most
// kSpacingSamples of them) to their fourth nearest other point at another
// place (the farthest of fewer, in a cloud of fewer), in the points' own
// units; 0 when fewer than two finite points lie apart. The neighbours are
// found through a grid of about one cell per point (a counting sort: 8
// bytes a point), searched outward a few cells; a point with none that near
// is left out of the median. Throws std::bad_alloc.
constexpr std::size_t kSpacingSamples = 2048;
double TypicalSpacing(const pPoint3* points, std::size_t count);
