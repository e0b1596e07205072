// ostrel's views - one scalar vertex property shown as colour: which map, over which range, and each
// point's colour.
#include "ScalarColouring.h"

#include <algorithm>
#include <cmath>

namespace {

// The percentiles are taken over at most this many values, evenly spaced
// through the column: for a scan of millions of points they differ from the
// whole column's by far less than a colour step, and cost a fraction.
constexpr std::size_t kRangeSample = std::size_t(1) << 20;

bool IsInteger(ostrel::PlyType type) {
  return type != ostrel::PlyType::Float && type != ostrel::PlyType::Double && type != ostrel::PlyType::None;
}

// The distinct values of an integer column when there are at most
// kCategoryColours of them, ascending; empty when there are more.
std::vector<double> FewDistinct(const ostrel::PlyScalarView& values) {
  std::vector<double> seen;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const double v = values.Double(i);
    if (std::find(seen.begin(), seen.end(), v) != seen.end()) continue;
    if (seen.size() == std::size_t(kCategoryColours)) return {};
    seen.push_back(v);
  }
  std::sort(seen.begin(), seen.end());
  return seen;
}

// The finite values' 1st and 99th percentile; 0 to 1 when none is finite.
// A range of no width (one value throughout) is widened about it, so that
// the value takes the map's middle colour.
ColourRange PercentileRange(const ostrel::PlyScalarView& values) {
  std::vector<double> sample;
  const std::size_t n = values.size();
  const std::size_t step = n > kRangeSample ? (n + kRangeSample - 1) / kRangeSample : 1;
  sample.reserve(n / step + 1);
  for (std::size_t i = 0; i < n; i += step) {
    const double v = values.Double(i);
    if (std::isfinite(v)) sample.push_back(v);
  }
  if (sample.empty()) return {};
  const std::size_t last = sample.size() - 1;
  const std::size_t low = std::size_t(std::floor(0.01 * double(last)));
  const std::size_t high = std::size_t(std::ceil(0.99 * double(last)));
  std::nth_element(sample.begin(), sample.begin() + std::ptrdiff_t(low), sample.end());
  const double lo = sample[low];
  std::nth_element(sample.begin(), sample.begin() + std::ptrdiff_t(high), sample.end());
  const double hi = sample[high];
  if (lo < hi) return {lo, hi};
  return {lo - 0.5, lo + 0.5};
}

}  // namespace

ScalarColouring ScalarColouring::Of(const ostrel::PlyDocument& document, const ostrel::PlyElementInfo& vertices,
                                    const std::string& name, const std::optional<ColourRange>& range) {
  ScalarColouring colouring;
  colouring.name = name;
  const ostrel::PlyPropertyInfo* found = nullptr;
  for (const ostrel::PlyPropertyInfo& property : vertices.properties)
    if (property.name == name) {
      found = &property;
      break;
    }
  if (!found) {
    std::string known;
    for (const std::string& property : ColourableProperties(vertices)) known += (known.empty() ? "" : ", ") + property;
    colouring.reason = "the " + vertices.name + " element has no property \"" + name + "\"" +
                       (known.empty() ? std::string() : " (it has " + known + ")");
    return colouring;
  }
  if (found->isList) {
    colouring.reason = "\"" + name + "\" is a list, not one value per point";
    return colouring;
  }
  colouring.values = document.Scalar(vertices.name, name);
  if (!colouring.values.ok()) {
    colouring.reason = "the values of \"" + name + "\" were not kept: " + colouring.values.error();
    return colouring;
  }
  if (!range && IsInteger(colouring.values.type())) colouring.categories = FewDistinct(colouring.values);
  if (colouring.categories.empty()) colouring.range = range ? *range : PercentileRange(colouring.values);
  return colouring;
}

int ScalarColouring::Step(std::size_t i) const {
  const double v = values.Double(i);
  if (std::isnan(v)) return -1;
  if (!categories.empty())
    return int(std::lower_bound(categories.begin(), categories.end(), v) - categories.begin());
  const double t = (v - range.lo) / (range.hi - range.lo);
  if (!(t > 0)) return 0;  // below the range, or a range of no width
  if (t >= 1) return kViridisSteps - 1;
  return std::min(kViridisSteps - 1, int(t * kViridisSteps));
}

MapColour ScalarColouring::ColourOfStep(int step) const {
  if (step < 0) return kNoValueColour;
  if (!categories.empty()) return CategoryColours()[std::min(step, kCategoryColours - 1)];
  return Viridis()[std::min(step, kViridisSteps - 1)];
}

std::vector<std::string> ColourableProperties(const ostrel::PlyElementInfo& vertices) {
  std::vector<std::string> names;
  for (const ostrel::PlyPropertyInfo& property : vertices.properties)
    if (!property.isList && property.kept) names.push_back(property.name);
  return names;
}
