// PLY writer - one value of any of the eight PLY types, from its bytes in this machine's order to the
// bytes or the text a PLY body holds.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace ostrel {
namespace writing {

// The eight value types, in the order of the header's type words (char,
// uchar, short, ushort, int, uint, float, double).
enum ValueType : std::int32_t {
  VALUE_CHAR,
  VALUE_UCHAR,
  VALUE_SHORT,
  VALUE_USHORT,
  VALUE_INT,
  VALUE_UINT,
  VALUE_FLOAT,
  VALUE_DOUBLE,
  VALUE_TYPES,  // how many there are; no type
};

// Bytes of one value of the type in binary data.
inline std::size_t ValueWidth(ValueType type) {
  static const std::size_t widths[] = {1, 1, 2, 2, 4, 4, 4, 8};
  return widths[type];
}

// Room for the text of any one value: a double's shortest text is at most 24
// characters, an integer's 11.
constexpr std::size_t kValueText = 24;

// Writes the value stored at `from` (this machine's order, not necessarily
// aligned) at `at` as text and returns the end: integers in decimal, floats
// and doubles in the shortest text that reads back to the same bits
// (std::to_chars; "inf", "-inf", "nan", "-nan" for values without digits).
inline char* PutValueText(char* at, ValueType type, const unsigned char* from) {
  char* const end = at + kValueText;
  switch (type) {
    case VALUE_CHAR:
      return std::to_chars(at, end, int(std::int8_t(*from))).ptr;
    case VALUE_UCHAR:
      return std::to_chars(at, end, unsigned(*from)).ptr;
    case VALUE_SHORT: {
      std::int16_t v;
      std::memcpy(&v, from, sizeof v);
      return std::to_chars(at, end, v).ptr;
    }
    case VALUE_USHORT: {
      std::uint16_t v;
      std::memcpy(&v, from, sizeof v);
      return std::to_chars(at, end, v).ptr;
    }
    case VALUE_INT: {
      std::int32_t v;
      std::memcpy(&v, from, sizeof v);
      return std::to_chars(at, end, v).ptr;
    }
    case VALUE_UINT: {
      std::uint32_t v;
      std::memcpy(&v, from, sizeof v);
      return std::to_chars(at, end, v).ptr;
    }
    case VALUE_FLOAT: {
      float v;
      std::memcpy(&v, from, sizeof v);
      return std::to_chars(at, end, v).ptr;
    }
    default: {
      double v;
      std::memcpy(&v, from, sizeof v);
      return std::to_chars(at, end, v).ptr;
    }
  }
}

// Copies `count` values of `width` bytes from `from` to `at`, reversing the
// bytes of each when `swap`; returns the end.
inline unsigned char* PutValueBytes(unsigned char* at, const unsigned char* from, std::size_t width,
                                    std::size_t count, bool swap) {
  const std::size_t bytes = width * count;
  // An empty list may have no items' address at all.
  if (bytes == 0) return at;
  if (!swap || width == 1) {
    std::memcpy(at, from, bytes);
    return at + bytes;
  }
  switch (width) {
    case 2:
      for (std::size_t i = 0; i < bytes; i += 2) {
        at[i] = from[i + 1];
        at[i + 1] = from[i];
      }
      break;
    case 4:
      for (std::size_t i = 0; i < bytes; i += 4) {
        std::uint32_t v;
        std::memcpy(&v, from + i, 4);
        v = __builtin_bswap32(v);
        std::memcpy(at + i, &v, 4);
      }
      break;
    default:
      for (std::size_t i = 0; i < bytes; i += 8) {
        std::uint64_t v;
        std::memcpy(&v, from + i, 8);
        v = __builtin_bswap64(v);
        std::memcpy(at + i, &v, 8);
      }
      break;
  }
  return at + bytes;
}

// A list's count as a value of the count type, in this machine's order, at
// `to` (8 bytes of room): integers take the count's low bits, float and
// double its value.
inline void CountBytes(ValueType type, std::uint64_t count, unsigned char* to) {
  switch (type) {
    case VALUE_FLOAT: {
      const float v = float(count);
      std::memcpy(to, &v, sizeof v);
      break;
    }
    case VALUE_DOUBLE: {
      const double v = double(count);
      std::memcpy(to, &v, sizeof v);
      break;
    }
    case VALUE_CHAR:
    case VALUE_UCHAR:
      *to = static_cast<unsigned char>(count);
      break;
    case VALUE_SHORT:
    case VALUE_USHORT: {
      const std::uint16_t v = static_cast<std::uint16_t>(count);
      std::memcpy(to, &v, sizeof v);
      break;
    }
    default: {
      const std::uint32_t v = static_cast<std::uint32_t>(count);
      std::memcpy(to, &v, sizeof v);
      break;
    }
  }
}

// The largest list count the type holds exactly.
inline std::uint64_t MaxCount(ValueType type) {
  static const std::uint64_t most[] = {0x7F,       0xFF,       0x7FFF,   0xFFFF,
                                       0x7FFFFFFF, 0xFFFFFFFF, 1u << 24, std::uint64_t(1) << 53};
  return most[type];
}

}  // namespace writing
}  // namespace ostrel
