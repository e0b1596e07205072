// ostrel's views - one scalar vertex property shown as colour: which map, over which range, and each
// point's colour.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "ColourMap.h"
#include "PlyDocument.h"
#include "ViewChoices.h"

// Integer properties with at most kCategoryColours distinct values are
// labels, shown with the qualitative palette; all others are measures,
// shown with viridis over a range: the one asked for, or the finite values'
// 1st to 99th percentile (outliers take the end colours instead of
// flattening the rest).
class ScalarColouring {
public:
  // The colouring of property `name` of the `vertices` element. When there
  // is none (no such scalar property, or its values were not kept), error()
  // says why in a phrase that names the property. The document must outlive
  // the colouring. Throws std::bad_alloc.
  static ScalarColouring Of(const ostrel::PlyDocument& document, const ostrel::PlyElementInfo& vertices,
                            const std::string& name, const std::optional<ColourRange>& range);

  bool ok() const { return reason.empty(); }
  const std::string& error() const { return reason; }
  const std::string& Name() const { return name; }
  std::size_t size() const { return values.size(); }

  bool Categorical() const { return !categories.empty(); }
  // Measures: the values that take viridis's first and last step.
  ColourRange Range() const { return range; }
  // Labels: the distinct values, ascending; value k takes category colour k.
  const std::vector<double>& Categories() const { return categories; }

  // The step of point i's value: along viridis (0 to kViridisSteps - 1,
  // values beyond the range clamped) or its category's number; -1 for a
  // value that is not a number.
  int Step(std::size_t i) const;
  MapColour ColourOfStep(int step) const;
  MapColour Colour(std::size_t i) const { return ColourOfStep(Step(i)); }

private:
  std::string reason, name;
  ostrel::PlyScalarView values;
  ColourRange range;
  std::vector<double> categories;
};

// The vertex element's scalar properties whose values the document holds,
// in header order: the names --colour-by takes.
std::vector<std::string> ColourableProperties(const ostrel::PlyElementInfo& vertices);
