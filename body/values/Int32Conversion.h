// Body reader - decoded values brought into the reader's signed 32-bit integers.
#pragma once

#include <cstdint>

// Truncates toward zero; values beyond the 32-bit range saturate at its ends,
// and NaN gives 0.
inline std::int32_t TruncateToInt32(double value) {
  if (!(value == value)) return 0;
  if (value >= 2147483648.0) return INT32_MAX;
  if (value <= -2147483649.0) return INT32_MIN;
  return std::int32_t(value);
}

// Integers beyond the 32-bit range saturate at its ends.
inline std::int32_t SaturateToInt32(std::int64_t value) {
  return value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : std::int32_t(value);
}
