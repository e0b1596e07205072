// Tests - plain decimals scanned in place: the same values and ends as the C library, with or without text behind them.
#include "DecimalScan.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <random>
#include <string>

#include <gtest/gtest.h>

namespace {

// Made on the first call and kept for the rest of the run. strtod_l takes it, so '.' is the
// decimal point whatever locale the process has set.
locale_t CLocale() {
  static locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
  return c;
}

// Text behind a number must not change where it ends or what it is: the
// eight-byte reads see past the number, into digits, points and letters.
const char* const kTails[] = {"", " ", " 1234567890123456789012345678901234", "\n.5e7 000000000000000000000000000",
                              "\t9999999999999999999999999999999999999"};

// A plain decimal: an optional sign, digits with an optional point, and an
// optional exponent, as strtod reads it.
bool IsPlainDecimal(const std::string& text) {
  // On an empty string text[0] is the terminating zero, so i stays 0 and the size checks below
  // refuse the text.
  std::size_t i = text[0] == '+' || text[0] == '-' ? 1 : 0;
  const bool digit = i < text.size() && text[i] >= '0' && text[i] <= '9';
  const bool point = i + 1 < text.size() && text[i] == '.' && text[i + 1] >= '0' && text[i + 1] <= '9';
  // The or with 0x20 turns 'X' into 'x'. strtod reads "0x1p3" as 8; the scan has to refuse it
  // whole instead of returning its leading 0.
  const bool hexadecimal = digit && i + 1 < text.size() && text[i] == '0' && (text[i + 1] | 0x20) == 'x';
  return (digit || point) && !hexadecimal;
}

// strtod_l gives the expected end and value, but only for texts IsPlainDecimal accepts. Others,
// such as "inf", must be refused even though strtod reads them.
void ExpectDoubleLikeStrtod(const std::string& number) {
  for (const char* tail : kTails) {
    const std::string text = number + tail;
    SCOPED_TRACE(testing::PrintToString(text));
    char* stop = nullptr;
    const double expected = strtod_l(text.c_str(), &stop, CLocale());
    // Still there after a refusal only if the scan wrote nothing.
    double value = -42.5;
    const char* end = ScanDecimalDouble(text.data(), text.data() + text.size(), value);
    if (!IsPlainDecimal(text)) {
      EXPECT_EQ(end, nullptr);
      EXPECT_EQ(value, -42.5);
      continue;
    }
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end - text.data(), stop - text.c_str());
    // Compared as bytes because == takes -0 for 0, and "-0" must keep its sign.
    EXPECT_EQ(std::memcmp(&value, &expected, sizeof value), 0) << value << " for " << expected;
  }
}

// The length counts the characters of the number alone. It holds for each tail, since a tail is
// empty or starts with whitespace, which cannot lengthen a number.
void ExpectInt32LikePercentD(const std::string& number, bool found, std::int32_t expected, std::size_t length) {
  for (const char* tail : kTails) {
    const std::string text = number + tail;
    SCOPED_TRACE(testing::PrintToString(text));
    std::int32_t value = 777;
    const char* end = ScanDecimalInt32(text.data(), text.data() + text.size(), value);
    if (!found) {
      EXPECT_EQ(end, nullptr);
      EXPECT_EQ(value, 777);
      continue;
    }
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(std::size_t(end - text.data()), length);
    EXPECT_EQ(value, expected);
  }
}

// "2.5e" and "7e+" lack exponent digits, so they end after "2.5" and "7". 9007199254740993 is 2^53
// + 1, halfway between two doubles, and rounds to the even one, 9007199254740992.
TEST(ScanDecimalDouble, AgreesWithStrtodOnTheUsualAndTheEdgeForms) {
  const char* const cases[] = {
      "0", "-0", "+0", "1", "1.", "-1.", "1.5", "1.3499724", "0.004398114", "-0.0021991003", "1234567.1234567",
      "1234567.12345678", "12345678.5", "0.123456789012345", "0.1234567890123456", "9.99999999999999",
      "99999999.9", "0.000000000000001", "1.0000000000000002", "9007199254740993", "1e5", "1.5E-3", "2.5e",
      "1.5.5", "00012.500", ".5", "-.25", "0x1p3", "0X10", "inf", "nan", ".", "-", "+", "", "abc", "12abc",
      "1,5", "7e+", "3.0e-400", "1.7976931348623159e308",
  };
  for (const char* c : cases) ExpectDoubleLikeStrtod(c);
}

// The fixed seed gives the same numbers in each run, so a failure can be repeated.
TEST(ScanDecimalDouble, AgreesWithStrtodOnGeneratedDecimals) {
  std::mt19937 random(4242);
  auto digits = [&](int most) {
    std::string out;
    for (int n = int(random() % (most + 1)); n > 0; --n) out += char('0' + random() % 10);
    return out;
  };
  for (int round = 0; round < 20000; ++round) {
    std::string number = random() % 4 == 0 ? "-" : "";
    number += digits(random() % 5 == 0 ? 20 : 8);
    if (random() % 4 != 0) number += '.' + digits(random() % 5 == 0 ? 20 : 16);
    if (random() % 10 == 0) number += "e" + std::to_string(int(random() % 60) - 30);
    // Only these two are skipped; a lone "." or "e7" still goes through and must be refused.
    if (number.empty() || number == "-") continue;
    ExpectDoubleLikeStrtod(number);
    // An ASSERT in the helper returns from the helper only, so the loop has to stop itself.
    if (HasFailure()) return;
  }
}

// Saturation does not shorten the scan: "2147483648" gives INT32_MAX with all 10 characters taken.
// Unlike "%d", leading whitespace is refused, as " 5" shows.
TEST(ScanDecimalInt32, ScansLikePercentDWithSaturation) {
  const struct {
    const char* text;
    bool found;
    std::int32_t value;
    std::size_t length;
  } cases[] = {
      {"0", true, 0, 1},
      {"-7", true, -7, 2},
      {"+12345678", true, 12345678, 9},
      {"12345678", true, 12345678, 8},
      {"123456789", true, 123456789, 9},
      {"2147483647", true, INT32_MAX, 10},
      {"2147483648", true, INT32_MAX, 10},
      {"-2147483648", true, INT32_MIN, 11},
      {"-99999999999999999999999", true, INT32_MIN, 24},
      {"000000000000000000042", true, 42, 21},
      {"12abc", true, 12, 2},
      {"1.9", true, 1, 1},
      {"", false, 0, 0},
      {"-", false, 0, 0},
      {"+-5", false, 0, 0},
      {"x5", false, 0, 0},
      {" 5", false, 0, 0},
  };
  for (const auto& c : cases) ExpectInt32LikePercentD(c.text, c.found, c.value, c.length);
}

}  // namespace
