// Body reader - one binary value read by its type's size group and stored as a float or a 32-bit integer.
#pragma once

#include <cstdint>

#include "Int32Conversion.h"
#include "SizeGroup.h"
#include "reader/ParserPly.h"

namespace binary_value {

// A decoded number into the receiving variable, by the rules of its type.
inline void Store(float& value, std::int64_t integer) { value = float(integer); }
inline void Store(float& value, float single) { value = single; }  // bit for bit, NaN payloads too
inline void Store(float& value, double real) { value = float(real); }
inline void Store(std::int32_t& value, std::int64_t integer) { value = SaturateToInt32(integer); }
inline void Store(std::int32_t& value, float single) { value = TruncateToInt32(single); }
inline void Store(std::int32_t& value, double real) { value = TruncateToInt32(real); }

}  // namespace binary_value

// Groups 1, 2 and 4 read signed unless the code is one of the unsigned types;
// group 8 holds float and double; any other group reads nothing.
template <typename Number>
void ParserPly::ReadBinaryValue(std::int32_t type, Number& value) {
  using binary_value::Store;
  switch (SizeGroup(type)) {
    case 1: {
      signed char bits;
      ReadInt8(bits);
      Store(value, type == TOKEN_UCHAR ? std::int64_t(static_cast<unsigned char>(bits)) : std::int64_t(bits));
      break;
    }
    case 2: {
      std::int16_t bits;
      ReadInt16(bits);
      Store(value, type == TOKEN_USHORT ? std::int64_t(static_cast<std::uint16_t>(bits)) : std::int64_t(bits));
      break;
    }
    case 4: {
      std::int32_t bits;
      ReadInt32(bits);
      Store(value, type == TOKEN_UINT ? std::int64_t(static_cast<std::uint32_t>(bits)) : std::int64_t(bits));
      break;
    }
    case 8:
      if (type == TOKEN_FLOAT) {
        float single;
        ReadFloat(single);
        Store(value, single);
      } else {
        double wide;
        ReadDouble(wide);
        Store(value, wide);
      }
      break;
    default:
      break;
  }
}
