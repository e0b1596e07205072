// ostrel's HTML page - the scalar vertex properties a page can colour its points by: each point's colour
// step as one byte, and the colour maps the steps index.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ColourMap.h"
#include "PlyDocument.h"
#include "ViewChoices.h"

// The page offers at most this many properties; each costs a byte a point.
constexpr std::size_t kMostPageProperties = 8;

// A property's byte per point: its colour step, 0 to kPageMapSteps - 1
// (viridis resampled to that many steps, so that the first and last are
// viridis's own ends) or its category's number; kPageNoValue for a value
// that is not a number.
constexpr int kPageMapSteps = 255;
constexpr std::uint8_t kPageNoValue = 255;

struct PageProperty {
  std::string name;
  bool categorical = false;
  ColourRange range;                // measures: the values of the first and last step
  std::vector<double> categories;   // labels: the values, ascending; value k is byte k
  std::vector<std::uint8_t> steps;  // one per point kept
};

// The properties of the `vertices` element the page embeds: `colourBy`
// first when it names one (with `colourRange`), then the others ScalarColouring
// can show, in header order, up to kMostPageProperties in all, less the
// coordinates x, y, z and a splat capture's terms (f_dc_*, f_rest_*,
// scale_*, rot_*), which are not worth a look as colours. `kept`, when not
// null, lists the points kept (ascending); otherwise all `count` are. A
// property whose values are not one per point is left out. Throws
// std::bad_alloc.
std::vector<PageProperty> PagePropertiesOf(const ostrel::PlyDocument& document,
                                           const ostrel::PlyElementInfo& vertices, std::size_t count,
                                           const std::string& colourBy,
                                           const std::optional<ColourRange>& colourRange,
                                           const std::vector<std::uint32_t>* kept);

// The colours of the bytes 0 to 255 for measures (viridis) and for labels,
// rgb one after the other; byte kPageNoValue is kNoValueColour in both.
std::vector<std::uint8_t> PageMapTable(bool categorical);
