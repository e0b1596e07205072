// ostrel's renderer - a vertex projected onto the image, in fixed-point pixel coordinates.
#pragma once

#include <cstdint>

// Pixel coordinates with kSubpixel steps per pixel, and the nearness (see
// Camera::Project). Nearness 0 marks a vertex that cannot be drawn. Eight
// bits below the pixel keep sub-pixel triangles in their true depth order
// at silhouettes.
struct ScreenVertex {
  static constexpr std::int32_t kSubpixelBits = 8;
  static constexpr std::int32_t kSubpixel = 1 << kSubpixelBits;

  std::int32_t x, y;
  float nearness;

  // The first pixel whose centre is at or after fixed-point coordinate v,
  // and the last whose centre is at or before it.
  static std::int32_t PixelFrom(std::int32_t v) { return -FloorDiv(kSubpixel / 2 - v); }
  static std::int32_t PixelUpTo(std::int32_t v) { return FloorDiv(v - kSubpixel / 2); }

private:
  // Shifting a negative number right rounds toward minus infinity on every
  // compiler this builds with; the assertion holds them to it.
  static_assert((-1 >> 1) == -1, "right shifts of negative numbers are arithmetic");
  static std::int32_t FloorDiv(std::int32_t v) { return v >> kSubpixelBits; }
};
