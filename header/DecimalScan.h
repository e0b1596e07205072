// Header reader - plain decimal numbers scanned in place, for the body's hot paths.
#pragma once

#include <cstdint>
#include <cstring>

// The plain forms, scanned in place from text that may go on past the number:
// an optional sign and decimal digits (saturating as ScanInt32 does), or an
// optional sign and a decimal number with an optional point and exponent
// (correctly rounded). Each returns the end of the number, or null, with
// `value` untouched, when the text does not start with such a form; the
// others are left to the scans of NumberScan.h. `end` bounds the text.
inline const char* ScanDecimalInt32(const char* text, const char* end, std::int32_t& value);
inline const char* ScanDecimalDouble(const char* text, const char* end, double& value);

// ScanDecimalDouble's general case: every decimal form, through fast_float.
const char* ScanDecimalDoubleByFastFloat(const char* text, const char* end, double& value);

namespace decimal_scan {

#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
// Digits are read eight bytes at a time where the text holds that many more,
// so that a number's length costs no branch per digit.
constexpr bool kEightAtOnce = true;
#else
constexpr bool kEightAtOnce = false;
#endif

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The leading digits of the eight bytes at p: how many there are (0 to 8)
// and, in `value`, what they spell.
inline int EightDigits(const char* p, std::uint64_t& value) {
  std::uint64_t bytes;
  std::memcpy(&bytes, p, sizeof bytes);
  const std::uint64_t digits = bytes - 0x3030303030303030ull;
  // A byte that is no digit gets its top bit set; carries and borrows only
  // reach the bytes above the first such byte, so the lowest flag is exact.
  const std::uint64_t other = (digits | (digits + 0x7676767676767676ull)) & 0x8080808080808080ull;
  const int count = other ? __builtin_ctzll(other) / 8 : 8;
  if (count == 0) {
    value = 0;
    return 0;
  }
  // The digits move to the top, behind zeros, and combine pairwise.
  std::uint64_t v = digits << (8 * (8 - count));
  v = ((v & 0x0F0F0F0F0F0F0F0Full) * 2561) >> 8;
  v = ((v & 0x00FF00FF00FF00FFull) * 6553601) >> 16;
  value = ((v & 0x0000FFFF0000FFFFull) * 42949672960001ull) >> 32;
  return count;
}

// Appends digits to a magnitude that saturates: past 2^32 it stops growing,
// long before it could overflow.
inline const char* MoreDigits(const char* p, const char* end, std::uint64_t& magnitude) {
  for (; p < end && IsDigit(*p); ++p)
    if (magnitude <= (std::uint64_t(1) << 32)) magnitude = magnitude * 10 + std::uint64_t(*p - '0');
  return p;
}

constexpr std::uint64_t kPowersOfTen[16] = {1,          10,          100,          1000,
                                            10000,      100000,      1000000,      10000000,
                                            100000000,  1000000000,  10000000000,  100000000000,
                                            1000000000000, 10000000000000, 100000000000000, 1000000000000000};
constexpr double kExactPowersOfTen[16] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                          1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

}  // namespace decimal_scan

inline const char* ScanDecimalInt32(const char* text, const char* end, std::int32_t& value) {
  using namespace decimal_scan;
  const char* p = text;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  std::uint64_t magnitude = 0;
  if (kEightAtOnce && end - p >= 8) {
    const int count = EightDigits(p, magnitude);
    if (count == 0) return nullptr;
    p += count;
    if (count == 8) p = MoreDigits(p, end, magnitude);
  } else {
    if (p == end || !IsDigit(*p)) return nullptr;
    p = MoreDigits(p, end, magnitude);
  }
  if (negative)
    value = magnitude >= (std::uint64_t(1) << 31) ? INT32_MIN : -std::int32_t(magnitude);
  else
    value = magnitude > std::uint64_t(INT32_MAX) ? INT32_MAX : std::int32_t(magnitude);
  return p;
}

inline const char* ScanDecimalDouble(const char* text, const char* end, double& value) {
  using namespace decimal_scan;
  // The usual form: digits, a point and more digits, 15 in all at most, and
  // no exponent. Its digits and its scale are exact in a double, so one
  // division gives the correctly rounded value.
  const char* p = text;
  const bool negative = p < end && *p == '-';
  if (p < end && (*p == '+' || *p == '-')) ++p;
  if (kEightAtOnce && end - p >= 32) {
    std::uint64_t whole;
    // One digit before the point, the commonest case in geometry, needs no
    // eight-byte step of its own.
    const bool single = IsDigit(p[0]) && p[1] == '.';
    const int digits = single ? 1 : EightDigits(p, whole);
    if (single) whole = std::uint64_t(p[0] - '0');
    if (digits > 0 && digits < 8) {
      const char* q = p + digits;
      std::uint64_t fraction = 0;
      int places = 0;
      if (*q == '.') {
        places = EightDigits(q + 1, fraction);
        if (places == 8) {
          std::uint64_t more;
          const int extra = EightDigits(q + 9, more);
          fraction = fraction * kPowersOfTen[extra & 15] + more;
          places += extra;
        }
        q += 1 + places;
      }
      const char next = char(*q | 0x20);  // lower case for letters
      if (digits + places <= 15 && next != 'e' && next != 'x' && *q != '.') {
        const double magnitude = double(whole * kPowersOfTen[places] + fraction) / kExactPowersOfTen[places];
        value = negative ? -magnitude : magnitude;
        return q;
      }
    }
  }
  return ScanDecimalDoubleByFastFloat(text, end, value);
}
