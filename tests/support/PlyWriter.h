// Tests - a small PLY writer: header lines plus values packed in the chosen encoding.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

enum class PlyEncoding { Ascii, BigEndian, LittleEndian };

inline const char* EncodingName(PlyEncoding encoding) {
  switch (encoding) {
    case PlyEncoding::Ascii: return "ascii";
    case PlyEncoding::BigEndian: return "binary_big_endian";
    case PlyEncoding::LittleEndian: return "binary_little_endian";
  }
  return "";
}

// Runs a parameterized suite once per encoding, named after it.
#define PLY_ALL_ENCODINGS(suite)                                                                              \
  INSTANTIATE_TEST_SUITE_P(AllEncodings, suite,                                                               \
                           ::testing::Values(PlyEncoding::Ascii, PlyEncoding::BigEndian, PlyEncoding::LittleEndian), \
                           [](const auto& info) { return std::string(EncodingName(info.param)); })

// Builds a whole file: "ply", the format line, the declared lines, "end_header",
// then the body. ASCII values are words followed by a space; binary values are
// packed at their type's width in the encoding's byte order.
class PlyWriter {
public:
  explicit PlyWriter(PlyEncoding encoding) : encoding(encoding) {}

  // Adds a header line (without its line feed) before "end_header".
  PlyWriter& Declare(const std::string& line) {
    declarations += line + "\n";
    return *this;
  }

  // Adds one value of the type word: "char", "uchar", "short", "ushort",
  // "int", "uint", "float" or "double". Integer types take the value's bits
  // at their width, so "uchar" -1 packs as 0xFF.
  PlyWriter& Put(const std::string& type, double value) {
    char word[64];
    if (type == "float") {
      float narrow = float(value);
      std::uint32_t bits;
      std::memcpy(&bits, &narrow, sizeof bits);
      std::snprintf(word, sizeof word, "%.9g", value);
      return Pack(word, bits, 4);
    }
    if (type == "double") {
      std::uint64_t bits;
      std::memcpy(&bits, &value, sizeof bits);
      std::snprintf(word, sizeof word, "%.17g", value);
      return Pack(word, bits, 8);
    }
    long long integer = static_cast<long long>(value);
    std::snprintf(word, sizeof word, "%lld", integer);
    std::uint64_t bits = static_cast<std::uint64_t>(integer);
    if (type == "char" || type == "uchar") return Pack(word, bits, 1);
    if (type == "short" || type == "ushort") return Pack(word, bits, 2);
    if (type == "int" || type == "uint") return Pack(word, bits, 4);
    throw std::invalid_argument("PlyWriter: no such type " + type);
  }

  // Adds bytes or text to the body as they stand.
  PlyWriter& Raw(const std::string& bytes) {
    body += bytes;
    return *this;
  }

  // Ends an instance: a line feed in ASCII, nothing in binary.
  PlyWriter& EndLine() {
    if (encoding == PlyEncoding::Ascii) body += "\n";
    return *this;
  }

  std::string Header() const {
    return std::string("ply\nformat ") + EncodingName(encoding) + " 1.0\n" + declarations + "end_header\n";
  }
  const std::string& Body() const { return body; }
  std::string Bytes() const { return Header() + body; }

private:
  // An ASCII word, or the low `width` bytes of the bits in the byte order.
  PlyWriter& Pack(const char* word, std::uint64_t bits, int width) {
    if (encoding == PlyEncoding::Ascii) {
      body += word;
      body += ' ';
      return *this;
    }
    for (int i = 0; i < width; ++i) {
      int shift = encoding == PlyEncoding::BigEndian ? width - 1 - i : i;
      body += char((bits >> (8 * shift)) & 0xFF);
    }
    return *this;
  }

  PlyEncoding encoding;
  std::string declarations;
  std::string body;
};
