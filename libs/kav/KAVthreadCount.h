// Parser framework - a count of threads as a person or a script writes it ("--threads 4",
// "OSTREL_THREADS=4").
#pragma once

#include <cstring>

// The most threads a count may ask for.
constexpr unsigned kKAVmostThreads = 256;

// The count that `text` spells: decimal digits alone, from 0 (one thread per
// processor the process may run on) to kKAVmostThreads. False, with `count`
// untouched, for anything else: empty text, signs, blanks, other characters,
// larger numbers.
inline bool ParseThreadCount(const char* text, unsigned& count) {
  const std::size_t length = text ? std::strlen(text) : 0;
  if (length == 0 || length > 4 || std::strspn(text, "0123456789") != length) return false;
  unsigned value = 0;
  for (std::size_t i = 0; i < length; ++i) value = value * 10 + unsigned(text[i] - '0');
  if (value > kKAVmostThreads) return false;
  count = value;
  return true;
}
