// Tests - how straight a line drawn across an image is: the stair-steps of coordinates rounded too coarsely.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

// For a line drawn over a background, given `covered(x, y)` for each pixel of
// a width x height image: the middle row of each column's covered pixels,
// and how far the farthest of them lies from the least-squares straight line
// through them, in pixels. `columns` is how many columns had any.
struct LineFit {
  double mostOff = 0;
  std::size_t columns = 0;
};

template <typename Covered>
LineFit FitLine(std::int32_t width, std::int32_t height, Covered covered) {
  std::vector<double> xs, ys;
  for (std::int32_t x = 0; x < width; ++x) {
    double sum = 0;
    int n = 0;
    for (std::int32_t y = 0; y < height; ++y)
      if (covered(x, y)) sum += y, ++n;
    if (n) xs.push_back(x), ys.push_back(sum / n);
  }
  LineFit fit;
  fit.columns = xs.size();
  if (xs.size() < 2) return fit;
  double mx = 0, my = 0;
  for (std::size_t i = 0; i < xs.size(); ++i) mx += xs[i], my += ys[i];
  mx /= double(xs.size()), my /= double(xs.size());
  double sxy = 0, sxx = 0;
  for (std::size_t i = 0; i < xs.size(); ++i)
    sxy += (xs[i] - mx) * (ys[i] - my), sxx += (xs[i] - mx) * (xs[i] - mx);
  const double slope = sxx > 0 ? sxy / sxx : 0;
  for (std::size_t i = 0; i < xs.size(); ++i)
    fit.mostOff = std::max(fit.mostOff, std::fabs(ys[i] - (my + slope * (xs[i] - mx))));
  return fit;
}
