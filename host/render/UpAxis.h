// ostrel's renderer - which way is up in a model: the axis drawn upright, and the turn that brings it there.
#pragma once

#include <cstdint>
#include <string_view>

#include "Vec3.h"

// The model axis the picture and the page show pointing up. Most meshes are
// y-up (the default); most scans are z-up.
enum class UpAxis : std::uint8_t { PlusX, MinusX, PlusY, MinusY, PlusZ, MinusZ };

// "x", "y", "z", "-x", "-y" or "-z"; false for any other word.
bool ParseUpAxis(std::string_view word, UpAxis& up);
const char* UpAxisWord(UpAxis up);

// A point or direction of the model turned so that `up` points along +y.
// Each turn is a quarter or half turn about a coordinate axis: a rotation
// (the model is not mirrored) that only moves and negates coordinates, so it
// is exact in floats and turning twice the inverse way gives v back.
inline Vec3 TurnUpright(UpAxis up, Vec3 v) {
  switch (up) {
    case UpAxis::PlusX:
      return {-v.y, v.x, v.z};  // a quarter turn about z
    case UpAxis::MinusX:
      return {v.y, -v.x, v.z};
    case UpAxis::PlusY:
      return v;
    case UpAxis::MinusY:
      return {-v.x, -v.y, v.z};  // a half turn about z
    case UpAxis::PlusZ:
      return {v.x, v.z, -v.y};  // a quarter turn about x
    case UpAxis::MinusZ:
      return {v.x, -v.z, v.y};
  }
  return v;
}

// The inverse turn: TurnBack(up, TurnUpright(up, v)) == v.
inline Vec3 TurnBack(UpAxis up, Vec3 v) {
  switch (up) {
    case UpAxis::PlusX:
      return {v.y, -v.x, v.z};
    case UpAxis::MinusX:
      return {-v.y, v.x, v.z};
    case UpAxis::PlusY:
      return v;
    case UpAxis::MinusY:
      return {-v.x, -v.y, v.z};
    case UpAxis::PlusZ:
      return {v.x, -v.z, v.y};
    case UpAxis::MinusZ:
      return {v.x, v.z, -v.y};
  }
  return v;
}
