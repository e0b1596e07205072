// Body reader - a colour component brought from its type's range to the scene's 0..1.
#pragma once

#include <cstdint>

#include "header/PlyTokens.h"

// A colour component decoded as a coordinate is decoded (an integer type's
// value converted to float), on the scene's scale: the value of an integer
// type brought into the type's range (an ASCII word may lie outside it, as
// uchar "300" does) and divided by the type's maximum, float(v) / float(max),
// the one way every reader computes it, so that all give the same bits and a
// component of an 8- or 16-bit type always writes back as the integer it was.
// Floating-point values, and those of codes that name none of the eight
// types, are kept as they are.
inline float ColourComponent(std::int32_t type, float decoded) {
  // The range of each integer type, TOKEN_CHAR to TOKEN_UINT.
  static constexpr struct {
    float low, high;
  } kRanges[] = {
      {float(INT8_MIN), float(INT8_MAX)},   {0, float(UINT8_MAX)},
      {float(INT16_MIN), float(INT16_MAX)}, {0, float(UINT16_MAX)},
      {float(INT32_MIN), float(INT32_MAX)}, {0, float(UINT32_MAX)},
  };
  if (type < TOKEN_CHAR || type > TOKEN_UINT) return decoded;
  const auto& range = kRanges[type - TOKEN_CHAR];
  const float kept = decoded < range.low ? range.low : decoded > range.high ? range.high : decoded;
  return kept / range.high;
}
