// Tests - a reader standing at the first byte of a data section.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "support/MemoryReader.h"
#include "support/PlyWriter.h"

// A reader that has read a header of the given encoding, with no elements,
// followed by `body`. Consumed() counts the body bytes read since.
class BodyReader : public MemoryReader {
public:
  BodyReader(PlyEncoding encoding, const std::string& body) : MemoryReader(PlyWriter(encoding).Raw(body).Bytes()) {
    EXPECT_EQ(ReadHeader(), STATUS_OK);
    start = Position();
  }
  std::uint64_t Consumed() const { return Position() - start; }

private:
  std::uint64_t start = 0;
};

// Bytes from hexadecimal pairs, spaces between them ignored: "80 00".
inline std::string Hex(const char* text) {
  std::string bytes;
  for (const char* p = text; *p;) {
    if (*p == ' ') {
      ++p;
      continue;
    }
    bytes += char(std::stoi(std::string(p, 2), nullptr, 16));
    p += 2;
  }
  return bytes;
}

// The same float bit for bit, so -0.0 differs from 0.0 and NaNs by payload.
inline bool SameFloat(float a, float b) {
  std::uint32_t x, y;
  std::memcpy(&x, &a, sizeof x);
  std::memcpy(&y, &b, sizeof y);
  return x == y;
}

inline float FloatFromBits(std::uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}
