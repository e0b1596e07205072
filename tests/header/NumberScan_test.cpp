// Tests - numbers scanned out of words: integers as "%d" scans them, saturating; reals as strtod in the C locale.
#include "NumberScan.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <random>
#include <string>

#include <gtest/gtest.h>

namespace {

// "%d" with saturation, worked out on the digit text: a digit string longer
// than the range's end, or equal in length and greater, is clamped.
bool ReferenceInt32(const char* text, std::int32_t& value) {
  // Returns false without touching value when no digit follows the optional whitespace and sign.
  // The range '\t' to '\r' takes in line feed, vertical tab and form feed.
  const char* p = text;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  bool negative = *p == '-';
  if (*p == '+' || *p == '-') ++p;
  // Tested before the zeros are dropped, so that "0" counts as a number. In "+-5" only the first
  // sign was passed, and the second one fails here.
  if (*p < '0' || *p > '9') return false;
  while (*p == '0') ++p;
  // Holds the digits without leading zeros; otherwise "000000000000002147483647" would look longer
  // than the limit and be clamped.
  std::string digits;
  while (*p >= '0' && *p <= '9') digits += *p++;
  // The negative side reaches one further, so each sign has its own limit.
  const std::string limit = negative ? "2147483648" : "2147483647";
  // Strings of equal length compare in the order of their numbers: "2147483648" is above the
  // positive limit and is clamped, while with a minus sign it equals its limit and is converted.
  if (digits.size() > limit.size() || (digits.size() == limit.size() && digits > limit)) {
    value = negative ? INT32_MIN : INT32_MAX;
  } else {
    // At most ten digits are left here, which fit 64 bits. The string is empty when the text held
    // only zeros, and std::stoll would throw on it.
    std::int64_t magnitude = digits.empty() ? 0 : std::stoll(digits);
    // Negated while still 64 bits wide, because 2147483648 fits an int32 only after it has become
    // negative.
    value = std::int32_t(negative ? -magnitude : magnitude);
  }
  return true;
}

// The reference calls take this locale explicitly, so the process locale cannot change what they
// accept as a decimal point.
locale_t CLocale() {
  static locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
  return c;
}

// Real picks the C function. The float reference must not be a narrowed strtod:
// "16777217.000000000001" lies just above a tie and gives the float 16777218, but as a double it
// loses the tail, becomes the tie itself and would narrow to 16777216.
template <typename Real>
Real Strto(const char* text, char** stop);
template <>
double Strto<double>(const char* text, char** stop) { return strtod_l(text, stop, CLocale()); }
template <>
float Strto<float>(const char* text, char** stop) { return strtof_l(text, stop, CLocale()); }

// The bound is the terminating zero, so the scan sees the same characters as the C function, which
// gets no bound.
bool Scan(const char* text, double& value) { return ScanDouble(text, text + std::strlen(text), value); }
bool Scan(const char* text, float& value) { return ScanFloat(text, text + std::strlen(text), value); }

// Comparing bits tells -0 from +0 and lets a NaN match itself, neither of which == does. memcpy
// reads the representation without breaking the aliasing rules.
std::uint64_t Bits(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}
std::uint32_t Bits(float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// The scan agrees with the C library: the same answer to "is there a number",
// the same bits when there is, the value untouched when there is not.
template <typename Real>
void ExpectLikeTheCLibrary(const char* text) {
  SCOPED_TRACE(testing::PrintToString(text));
  char* stop = nullptr;
  Real expected = Strto<Real>(text, &stop);
  // The C functions set stop back to the start of the text when they convert nothing, even if they
  // passed whitespace first, as in "   ".
  bool found = stop != text;
  // Exact in both float and double, so the check for an untouched value can use plain equality.
  Real value = Real(-42.125);
  // The branches below rely on found holding for the scan too, so a mismatch has to end the helper
  // here.
  ASSERT_EQ(Scan(text, value), found);
  if (found)
    EXPECT_EQ(Bits(value), Bits(expected)) << "scanned " << value << ", expected " << expected;
  else
    EXPECT_EQ(value, Real(-42.125));
}

// Both types run through this list, so an edge of one is an ordinary number for the other: "1e-45"
// is near the smallest float but a normal double. 2.4703282292062327e-324 and
// 2.4703282292062328e-324 lie on either side of half the smallest double and round to 0 and to
// that double.
const char* const realCases[] = {
    "0", "1", "-2.5", "+2.5", "3.14159265358979323846", " \t\n7", "00012.500",
    // Exponents, complete and not.
    "1e10", "1E-5", "2.5e+3", "1e", "1e+", "1e-", "1ex", "-.5e2",
    // Points at either end, and signed zeros.
    ".5", "-.5", "1.", "-0", "+0", "-0.0e7",
    // Hexadecimal, infinity and NaN forms.
    "0x1p3", "0X1.8p1", "-0x10", "0x", "0x.8", "inf", "-INF", "infinity", "infinit", "nan", "NaN", "-nan",
    // Overflow and underflow, and the edges of the ranges.
    "1e400", "-1e400", "1e-400", "-1e-400", "4.9e-324", "2.4703282292062327e-324", "2.4703282292062328e-324",
    "1.7976931348623157e308", "1.7976931348623158e308", "1.7976931348623159e308", "3.4028235e38",
    "3.40282356779733661637539395458142568448e38", "3.40282356779733661637539395458142568449e38", "1e-45",
    "7.006492321624085354618e-46", "1.4e-45", "1.17549435e-38",
    // Ties and long digit strings.
    "9007199254740993", "9007199254740993.0000000000000000000001", "16777217", "16777217.000000000001",
    "123456789012345678901234567890", "0.000000000000000000000000000000000000000000001",
    // Trailing text, and no number at all.
    "12abc", "1,5", "1_000", "e5", "E5", "+", "-", "", ".", ".e1", "abc", "   ", "--1", "+-1", "- 1",
};

}  // namespace

TEST(ScanInt32, ScansLikePercentDWithSaturation) {
  struct IntCase {
    const char* text;
    bool found;
    std::int32_t value;
  };
  // 4294967306 is 2^32 + 10, so a scan that wrapped would return 10 instead of the maximum. The
  // last literal is split because "\xa05" would be read as one longer hexadecimal escape.
  const IntCase cases[] = {
      {"0", true, 0},
      {"42", true, 42},
      {"-42", true, -42},
      {"+42", true, 42},
      {"-0", true, 0},
      {"007", true, 7},
      {"-007", true, -7},
      {" \t\n\r\v\f12", true, 12},
      {"12abc", true, 12},
      {"12 34", true, 12},
      {"1.9", true, 1},
      {"2147483647", true, 2147483647},
      {"2147483648", true, 2147483647},
      {"4294967296", true, 2147483647},
      {"4294967306", true, 2147483647},
      {"99999999999999999999999999", true, 2147483647},
      {"000000000000002147483647", true, 2147483647},
      {"-2147483647", true, -2147483647},
      {"-2147483648", true, INT32_MIN},
      {"-2147483649", true, INT32_MIN},
      {"-4294967296", true, INT32_MIN},
      {"-99999999999999999999999999", true, INT32_MIN},
      {"", false, 0},
      {"abc", false, 0},
      {"-", false, 0},
      {"+", false, 0},
      {"- 5", false, 0},
      {"+-5", false, 0},
      {"--5", false, 0},
      {".5", false, 0},
      {"\xa0" "5", false, 0},
  };
  for (const IntCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    std::int32_t value = 12345;
    EXPECT_EQ(ScanInt32(c.text, value), c.found);
    EXPECT_EQ(value, c.found ? c.value : 12345);
    // The reference is held to the same table, which is what lets the generated test below rely on
    // it.
    std::int32_t reference = 12345;
    EXPECT_EQ(ReferenceInt32(c.text, reference), c.found);
    EXPECT_EQ(reference, value);
  }
}

TEST(ScanInt32, AgreesWithASaturatingReferenceOnGeneratedText) {
  std::mt19937 random(20240611);
  // Digits make up 16 of the 20 characters, with 0 and 9 repeated, so leading zeros and overflow
  // come up often. The index leaves out the terminating zero.
  const char alphabet[] = "0123456789000999-+ x";
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    int length = int(random() % 24);
    for (int i = 0; i < length; ++i) text += alphabet[random() % (sizeof alphabet - 1)];
    SCOPED_TRACE(text);
    // Both start from the same number, so comparing them afterwards also covers the texts in which
    // neither finds a number.
    std::int32_t value = 777, reference = 777;
    ASSERT_EQ(ScanInt32(text.c_str(), value), ReferenceInt32(text.c_str(), reference));
    ASSERT_EQ(value, reference);
  }
}

TEST(ScanDouble, AgreesWithStrtodInTheCLocale) {
  for (const char* text : realCases) ExpectLikeTheCLibrary<double>(text);
}

TEST(ScanFloat, AgreesWithStrtofInTheCLocale) {
  for (const char* text : realCases) ExpectLikeTheCLibrary<float>(text);
}

TEST(ScanDouble, StopsAtTheBoundOrAtAZeroByte) {
  // The literal is split because "\056" would be a single octal escape. The array holds 1234, a
  // zero byte, 56 and the terminator.
  const char text[] = "1234\0" "56";
  double value = 0;
  EXPECT_TRUE(ScanDouble(text, text + 2, value));
  EXPECT_EQ(value, 12.0);
  // This bound lies behind the 56, so it is the zero byte that ends the number.
  EXPECT_TRUE(ScanDouble(text, text + sizeof text - 1, value));
  EXPECT_EQ(value, 1234.0);
  const char exponent[] = "1e5";
  // The exponent lies behind the bound, so the result is 1 and not 100000.
  EXPECT_TRUE(ScanDouble(exponent, exponent + 1, value));
  EXPECT_EQ(value, 1.0);
  float single = 0;
  EXPECT_TRUE(ScanFloat(text, text + 3, single));
  EXPECT_EQ(single, 123.0f);

  // The forms the C library scans keep to the bound as well.
  const char hexadecimal[] = "0x10";
  // Only "0x1" is within the bound; a scan running on to the terminator would return 16.
  EXPECT_TRUE(ScanDouble(hexadecimal, hexadecimal + 3, value));
  EXPECT_EQ(value, 1.0);
  EXPECT_TRUE(ScanFloat(hexadecimal, hexadecimal + 3, single));
  EXPECT_EQ(single, 1.0f);
  const char infinity[] = "infinity";
  EXPECT_TRUE(ScanDouble(infinity, infinity + 3, value));
  EXPECT_EQ(value, INFINITY);
  // Set once for the two refusals that follow: "in" is no number, and the 5 of "  5" lies behind
  // the bound. The last check shows that neither wrote.
  value = 5;
  EXPECT_FALSE(ScanDouble(infinity, infinity + 2, value));
  const char spaced[] = "  5";
  EXPECT_FALSE(ScanDouble(spaced, spaced + 2, value));
  EXPECT_EQ(value, 5.0);
}

// Either digit run can come out empty, so texts such as "-", "." or "e12" occur and check that
// both sides find no number.
TEST(ScanDouble, AgreesWithTheCLibraryOnGeneratedDecimals) {
  std::mt19937 random(12345);
  auto digits = [&](int most) {
    std::string out;
    int n = int(random() % (most + 1));
    for (int i = 0; i < n; ++i) out += char('0' + random() % 10);
    return out;
  };
  for (int round = 0; round < 30000; ++round) {
    std::string text;
    switch (random() % 3) {
      case 0: break;
      case 1: text += '-'; break;
      case 2: text += '+'; break;
    }
    text += digits(random() % 4 == 0 ? 30 : 9);
    if (random() % 2) text += '.' + digits(random() % 4 == 0 ? 30 : 9);
    if (random() % 2) {
      text += random() % 2 ? 'e' : 'E';
      if (random() % 2) text += random() % 2 ? '-' : '+';
      // Exponents run up to 399 with either sign, beyond the range of both types, so overflow and
      // underflow are covered.
      text += std::to_string(random() % 400);
    }
    // Behind a lone "0" this makes the hexadecimal "0x1"; behind "12" it is trailing text.
    if (random() % 8 == 0) text += "x1";
    ExpectLikeTheCLibrary<double>(text.c_str());
    ExpectLikeTheCLibrary<float>(text.c_str());
    if (HasFailure()) return;
  }
}

TEST(ScanFloat, RoundsExactHalfwayDecimalsLikeStrtof) {
  // The midpoint of two neighbouring floats is exact in a double, and printed
  // with enough digits its decimal text is exact too: a tie to break to even.
  std::mt19937 random(777);
  for (int round = 0; round < 20000; ++round) {
    // The mask clears the sign bit, so low is zero or positive, or one of the forms skipped below.
    std::uint32_t bits = random() & 0x7fffffffu;
    float low;
    std::memcpy(&low, &bits, sizeof low);
    // FLT_MAX is left out because its upper neighbour is infinity, which leaves no finite
    // midpoint.
    if (!std::isfinite(low) || low == FLT_MAX) continue;
    float high = std::nextafter(low, INFINITY);
    // Added as doubles, the sum needs only one bit more than a float holds, so nothing is rounded.
    // For low = 0 the midpoint is 2^-150, and the tie goes to 0.
    double middle = (double(low) + double(high)) / 2;
    char text[256];
    std::snprintf(text, sizeof text, "%.160e", middle);
    ExpectLikeTheCLibrary<float>(text);
    // As a double the midpoint is no tie: its exact text has to give back middle itself.
    ExpectLikeTheCLibrary<double>(text);
    if (HasFailure()) return;
  }
}

#if LDBL_MANT_DIG >= 64
// The midpoint of two doubles needs 54 bits, one more than a double has, hence the condition on
// long double. The 800 decimals write out even the tiniest midpoints in full, and the buffer
// leaves room for the sign, point and exponent.
TEST(ScanDouble, RoundsExactHalfwayDecimalsLikeStrtod) {
  std::mt19937_64 random(4242);
  static char text[1024];
  for (int round = 0; round < 3000; ++round) {
    std::uint64_t bits = random() & 0x7fffffffffffffffull;
    double low;
    std::memcpy(&low, &bits, sizeof low);
    if (!std::isfinite(low) || low == DBL_MAX) continue;
    double high = std::nextafter(low, double(INFINITY));
    long double middle = ((long double)low + (long double)high) / 2;
    std::snprintf(text, sizeof text, "%.800Le", middle);
    ExpectLikeTheCLibrary<double>(text);
    if (HasFailure()) return;
  }
}
#endif
