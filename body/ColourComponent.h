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
  float low, high;
  switch (type) {
    case TOKEN_CHAR:
      low = float(INT8_MIN), high = float(INT8_MAX);
      break;
    case TOKEN_UCHAR:
      low = 0, high = float(UINT8_MAX);
      break;
    case TOKEN_SHORT:
      low = float(INT16_MIN), high = float(INT16_MAX);
      break;
    case TOKEN_USHORT:
      low = 0, high = float(UINT16_MAX);
      break;
    case TOKEN_INT:
      low = float(INT32_MIN), high = float(INT32_MAX);
      break;
    case TOKEN_UINT:
      low = 0, high = float(UINT32_MAX);
      break;
    default:
      return decoded;
  }
  const float kept = decoded < low ? low : decoded > high ? high : decoded;
  return kept / high;
}
