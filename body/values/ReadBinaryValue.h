// Body reader - one binary value read by its type's size group and stored as a float or a 32-bit integer.
#pragma once

#include <cstdint>
#include <cstring>

#include "values/Int32Conversion.h"
#include "plan/SizeGroup.h"
#include "reader/ParserPly.h"

namespace binary_value {

// A decoded number into the receiving variable, by the rules of its type.
inline void Store(float& value, std::int64_t integer) { value = float(integer); }
inline void Store(float& value, float single) { value = single; }  // bit for bit, NaN payloads too
inline void Store(float& value, double real) { value = float(real); }
inline void Store(std::int32_t& value, std::int64_t integer) { value = SaturateToInt32(integer); }
inline void Store(std::int32_t& value, float single) { value = TruncateToInt32(single); }
inline void Store(std::int32_t& value, double real) { value = TruncateToInt32(real); }

// The bits of one value, in the machine's byte order, stored by its type:
// groups 1, 2 and 4 read signed unless the code is one of the unsigned
// types; group 8 holds float and double.
template <typename Number>
inline void StoreBits(std::int32_t type, std::int32_t group, std::uint64_t bits, Number& value) {
  switch (group) {
    case 1:
      Store(value, type == TOKEN_UCHAR ? std::int64_t(std::uint8_t(bits)) : std::int64_t(std::int8_t(bits)));
      break;
    case 2:
      Store(value, type == TOKEN_USHORT ? std::int64_t(std::uint16_t(bits)) : std::int64_t(std::int16_t(bits)));
      break;
    case 4:
      Store(value, type == TOKEN_UINT ? std::int64_t(std::uint32_t(bits)) : std::int64_t(std::int32_t(bits)));
      break;
    default:
      if (type == TOKEN_FLOAT) {
        const std::uint32_t narrow = std::uint32_t(bits);
        float single;
        std::memcpy(&single, &narrow, sizeof single);
        Store(value, single);
      } else {
        double wide;
        std::memcpy(&wide, &bits, sizeof wide);
        Store(value, wide);
      }
      break;
  }
}

// Decodes one value of one of the eight types straight from the bytes at
// `data`, which hold at least its width; the same result as reading it with
// the framework's typed reads.
template <typename Number>
inline void Decode(std::int32_t type, const char* data, bool swap, Number& value) {
  const std::int32_t group = SizeGroup(type);
  std::uint64_t bits;
  switch (group == 8 && type == TOKEN_FLOAT ? 4 : group) {
    case 1:
      bits = std::uint8_t(*data);
      break;
    case 2: {
      std::uint16_t raw;
      std::memcpy(&raw, data, sizeof raw);
      bits = swap ? __builtin_bswap16(raw) : raw;
      break;
    }
    case 4: {
      std::uint32_t raw;
      std::memcpy(&raw, data, sizeof raw);
      bits = swap ? __builtin_bswap32(raw) : raw;
      break;
    }
    default: {
      std::uint64_t raw;
      std::memcpy(&raw, data, sizeof raw);
      bits = swap ? __builtin_bswap64(raw) : raw;
      break;
    }
  }
  StoreBits(type, group, bits, value);
}

}  // namespace binary_value

// Reads the value with the framework's typed read of its size group; a code
// whose group is not 1, 2, 4 or 8 reads nothing and leaves `value` alone.
template <typename Number>
void ParserPly::ReadBinaryValue(std::int32_t type, Number& value) {
  const std::int32_t group = SizeGroup(type);
  std::uint64_t bits;
  switch (group) {
    case 1: {
      signed char raw;
      ReadInt8(raw);
      bits = std::uint8_t(raw);
      break;
    }
    case 2: {
      std::int16_t raw;
      ReadInt16(raw);
      bits = std::uint16_t(raw);
      break;
    }
    case 4: {
      std::int32_t raw;
      ReadInt32(raw);
      bits = std::uint32_t(raw);
      break;
    }
    case 8:
      if (type == TOKEN_FLOAT) {
        float single;
        ReadFloat(single);
        std::uint32_t raw;
        std::memcpy(&raw, &single, sizeof raw);
        bits = raw;
      } else {
        double wide;
        ReadDouble(wide);
        std::memcpy(&bits, &wide, sizeof bits);
      }
      break;
    default:
      return;
  }
  binary_value::StoreBits(type, group, bits, value);
}
