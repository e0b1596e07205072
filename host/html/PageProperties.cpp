// ostrel's HTML page - the scalar vertex properties a page can colour its points by: each point's colour
// step as one byte, and the colour maps the steps index.
#include "PageProperties.h"

#include <algorithm>

#include "ScalarColouring.h"

namespace {

bool StartsWith(const std::string& text, const char* start) { return text.rfind(start, 0) == 0; }

// Coordinates and a splat capture's terms, offered only when asked for.
bool Offered(const std::string& name) {
  return name != "x" && name != "y" && name != "z" && !StartsWith(name, "f_dc_") &&
         !StartsWith(name, "f_rest_") && !StartsWith(name, "scale_") && !StartsWith(name, "rot_");
}

// Viridis's step (0 to kViridisSteps - 1) as the page's (0 to kPageMapSteps - 1), and back: both ends map
// to the ends.
std::uint8_t PageStep(int step) {
  // Adding half the divisor makes the integer division round to the nearest step instead of down.
  // Step 0 stays 0, and kViridisSteps - 1 gives exactly kPageMapSteps - 1.
  return std::uint8_t((step * (kPageMapSteps - 1) + (kViridisSteps - 1) / 2) / (kViridisSteps - 1));
}
int ViridisStep(int pageStep) {
  return (pageStep * (kViridisSteps - 1) + (kPageMapSteps - 1) / 2) / (kPageMapSteps - 1);
}

}  // namespace

std::vector<PageProperty> PagePropertiesOf(const ostrel::PlyDocument& document,
                                           const ostrel::PlyElementInfo& vertices, std::size_t count,
                                           const std::string& colourBy,
                                           const std::optional<ColourRange>& colourRange,
                                           const std::vector<std::uint32_t>* kept) {
  std::vector<std::string> names;
  // The requested property goes first, where HtmlPage looks for it, and is not put through
  // Offered. It counts towards kMostPageProperties, so the others share the remaining places.
  const std::vector<std::string> colourable = ColourableProperties(vertices);
  if (std::find(colourable.begin(), colourable.end(), colourBy) != colourable.end())
    names.push_back(colourBy);
  for (const std::string& name : colourable)
    if (names.size() < kMostPageProperties && name != colourBy && Offered(name)) names.push_back(name);

  std::vector<PageProperty> properties;
  for (const std::string& name : names) {
    // The caller's range applies to the requested property alone; the others are given none.
    const ScalarColouring colouring =
        ScalarColouring::Of(document, vertices, name, name == colourBy ? colourRange : std::nullopt);
    // A property whose colouring fails or does not have one value per vertex is left out, so the
    // result may be shorter than names.
    if (!colouring.ok() || colouring.size() != count) continue;
    PageProperty property;
    property.name = name;
    property.categorical = colouring.Categorical();
    property.range = colouring.Range();
    property.categories = colouring.Categories();
    const std::size_t n = kept ? kept->size() : count;
    property.steps.resize(n);
    for (std::size_t j = 0; j < n; ++j) {
      // The colouring is built from the whole element and then sampled, so a point kept in a
      // subsample has the colour step it would have in the full cloud.
      const int step = colouring.Step(kept ? (*kept)[j] : j);
      // Categories index their table directly, so they keep their step; a negative step gets the
      // byte set aside for no value.
      property.steps[j] = step < 0               ? kPageNoValue
                          : property.categorical ? std::uint8_t(step)
                                                 : PageStep(step);
    }
    properties.push_back(std::move(property));
  }
  return properties;
}

std::vector<std::uint8_t> PageMapTable(bool categorical) {
  // Room for every value a byte can take, three bytes each, so any step finds an entry; entries
  // not set below stay black.
  std::vector<std::uint8_t> table(3 * 256, 0);
  auto set = [&](int b, MapColour c) {
    table[3 * b] = c.red;
    table[3 * b + 1] = c.green;
    table[3 * b + 2] = c.blue;
  };
  if (categorical)
    for (int k = 0; k < kCategoryColours; ++k) set(k, CategoryColours()[k]);
  else
    for (int k = 0; k < kPageMapSteps; ++k) set(k, Viridis()[ViridisStep(k)]);
  set(kPageNoValue, kNoValueColour);
  return table;
}
