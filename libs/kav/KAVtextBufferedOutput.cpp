// Parser framework - the text stream parsers echo to: text, characters, numbers and line ends.
#include "KAVtextBufferedOutput.h"

#include <charconv>
#include <cstdio>
#include <cstring>

// Turns text, floats, 32-bit integers and characters into bytes for Write and returns the stream,
// so that insertions chain; the string and number forms ask IsSilent first and then skip measuring
// or formatting.
KAVtextBufferedOutput& KAVtextBufferedOutput::operator<<(const char* text) {
  if (text && !IsSilent()) Write(text, std::strlen(text));
  return *this;
}

KAVtextBufferedOutput& KAVtextBufferedOutput::operator<<(float value) {
  if (IsSilent()) return *this;
  char digits[32];
  int n = std::snprintf(digits, sizeof digits, "%g", double(value));
  if (n > 0) Write(digits, std::size_t(n));
  return *this;
}

KAVtextBufferedOutput& KAVtextBufferedOutput::operator<<(std::int32_t value) {
  if (IsSilent()) return *this;
  // The longest value, -2147483648, takes 11 characters, so to_chars cannot run out of room here
  // and its error code needs no look.
  char digits[16];
  std::to_chars_result done = std::to_chars(digits, digits + sizeof digits, value);
  Write(digits, std::size_t(done.ptr - digits));
  return *this;
}

KAVtextBufferedOutput& KAVtextBufferedOutput::operator<<(char c) {
  Write(&c, 1);
  return *this;
}

KAVtextBufferedOutput& KAVtextBufferedOutput::operator<<(const KAVbufferEol&) {
  Write("\n", 1);
  return *this;
}
