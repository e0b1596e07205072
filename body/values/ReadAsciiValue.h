// Body reader - one ASCII value scanned where it lies in the input's window.
#pragma once

#include <cstdint>

#include "inplace/AsciiWords.h"
#include "reader/ParserPly.h"

// Takes the next word when it spells a plain decimal number in full and the
// window holds the whitespace behind it, which is nearly every word of a
// file: the number is scanned once, in place, with no copy, to the value the
// word reads give. False, with nothing read, for anything else, and always
// when the in-place readers are off.
template <typename Number>
bool ParserPly::ReadAsciiValueInPlace(std::int32_t type, Number& value) {
  if (!inPlaceInput) return false;
  AsciiWords words(*inPlaceInput);
  if (!words.Read(type, value)) return false;
  TakeWords(words);
  return true;
}
