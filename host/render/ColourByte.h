// ostrel's renderer - a colour component on its 0 to 1 scale as the byte an image or a page holds.
#pragma once

#include <cstdint>

// 0 maps to 0 and 1 to 255, linearly and rounded; values beyond are
// clamped, and NaN is 0.
inline std::uint8_t ColourByte(float c) {
  return c > 0 ? (c < 1 ? std::uint8_t(c * 255 + 0.5f) : 255) : 0;
}
