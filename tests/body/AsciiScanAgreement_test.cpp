// Tests - ASCII values agree with the C library's strtod and a saturating "%d" on generated words.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BodyReader.h"
#include "PlyTokens.h"
#include "plyProperty.h"

namespace {

constexpr int kWordsPerKind = 60000;

// Characters that may follow a number inside a word.
const char junk[] = "xe.+-,;:abcXE_#/";

class WordMaker {
public:
  explicit WordMaker(std::uint64_t seed) : rng(seed) {}

  int Below(int n) { return int(rng() % std::uint64_t(n)); }
  char Digit() { return char('0' + Below(10)); }
  char Junk() { return junk[Below(sizeof junk - 1)]; }

  // Digits with an optional point, sign and exponent; now and then a malformed
  // part or trailing characters that stop the scan.
  std::string Decimal() {
    std::string word;
    if (Below(3) == 0) word += Below(2) ? '-' : '+';
    int digits = Below(8) == 0 ? 1 + Below(120) : 1 + Below(25);
    int point = Below(3) == 0 ? -1 : Below(digits + 1);
    int zeros = Below(4) == 0 ? Below(digits + 1) : 0;  // leading zeros
    for (int i = 0; i < digits; ++i) {
      if (i == point) word += '.';
      word += i < zeros ? '0' : Digit();
    }
    if (point == digits) word += '.';
    if (Below(2)) {
      word += Below(2) ? 'e' : 'E';
      int sign = Below(3);
      if (sign) word += sign == 1 ? '-' : '+';
      // Mostly within float's range, sometimes reaching double's ends.
      int exponent = Below(4) == 0 ? Below(400) : Below(46);
      if (Below(20)) word += std::to_string(exponent);
    }
    if (Below(10) == 0) word += Junk();
    return word;
  }

  // Decimal forms of values at or next to the midpoint between two adjacent
  // floats, where rounding to double first and then to float is easiest to
  // get wrong.
  std::string NearTie() {
    float low;
    do {
      std::uint32_t bits = std::uint32_t(rng()) & 0x7FFFFFFFu;
      std::memcpy(&low, &bits, sizeof low);
    } while (!std::isfinite(low) || !std::isfinite(std::nextafter(low, INFINITY)));
    float high = std::nextafter(low, INFINITY);
    double middle = (double(low) + double(high)) / 2;  // exact in double
    char word[128];
    std::snprintf(word, sizeof word, "%.*e", 6 + Below(50), middle);
    std::string text = word;
    // Nudge the last mantissa digit up or down, or leave the midpoint.
    std::size_t last = text.find('e') - 1;
    int nudge = Below(3) - 1;
    if (nudge > 0 && text[last] < '9') ++text[last];
    if (nudge < 0 && text[last] > '0') --text[last];
    if (Below(2)) text.insert(0, "-");
    return text;
  }

  // Integers of up to 25 digits, some with leading zeros or trailing
  // characters, and words that spell no number at all.
  std::string Integer() {
    std::string word;
    int form = Below(20);
    if (form == 0) {
      word += Junk();
      word += Junk();
      return word;
    }
    if (Below(3) == 0) word += Below(2) ? '-' : '+';
    int digits = Below(4) == 0 ? 9 + Below(17) : 1 + Below(11);
    for (int i = 0; i < digits; ++i) word += Below(6) == 0 ? '0' : Digit();
    if (Below(8) == 0) word += Junk();
    if (Below(8) == 0) word += Digit();
    return word;
  }

private:
  std::mt19937_64 rng;
};

std::string Join(const std::vector<std::string>& words) {
  std::string text;
  for (std::size_t i = 0; i < words.size(); ++i) text += words[i] + (i % 7 == 6 ? "\n" : " ");
  return text;
}

std::int32_t TruncatedReference(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483648.0) return INT32_MAX;
  if (value <= -2147483649.0) return INT32_MIN;
  return std::int32_t(std::trunc(value));
}

// Each word read as a float and double property and as a floating-point
// count must match strtod, rounded to float or truncated.
void ExpectFloatAgreement(const std::vector<std::string>& words) {
  const std::string text = Join(words);
  BodyReader asFloat(PlyEncoding::Ascii, text);
  BodyReader asDouble(PlyEncoding::Ascii, text);
  BodyReader asInteger(PlyEncoding::Ascii, text);
  plyProperty x(-1, "x", TOKEN_FLOAT), z(-1, "z", TOKEN_DOUBLE);
  int mismatches = 0;
  for (const std::string& word : words) {
    char* stop = nullptr;
    double wide = std::strtod(word.c_str(), &stop);
    bool number = stop != word.c_str();
    float expected = number ? float(wide) : 0.0f;
    std::int32_t expectedInt = number ? TruncatedReference(wide) : 0;

    float f = -1, d = -1;
    std::int32_t i = -1;
    asFloat.reader.ReadProperty(x, f);
    asDouble.reader.ReadProperty(z, d);
    asInteger.reader.ReadValue(TOKEN_DOUBLE, i);
    if (!SameFloat(f, expected) || !SameFloat(d, expected) || i != expectedInt) {
      if (++mismatches <= 10)
        ADD_FAILURE() << '"' << word << "\": float " << f << ", double " << d << ", int " << i << "; strtod gives "
                      << expected << " and " << expectedInt;
    }
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_EQ(asFloat.Consumed(), text.size());
}

TEST(AsciiScanAgreement, FloatsMatchStrtodRoundedToFloat) {
  WordMaker make(20261218);
  std::vector<std::string> words;
  for (int i = 0; i < kWordsPerKind; ++i) words.push_back(make.Decimal());
  ExpectFloatAgreement(words);
}

TEST(AsciiScanAgreement, FloatsNearRoundingTiesMatchStrtod) {
  WordMaker make(42);
  std::vector<std::string> words = {
      // The ends of float's range and the way past them.
      "3.4028234663852886e38", "3.4028235677973366e38", "3.4028235677973367e38", "3.40282357e38",
      "1.17549435e-38", "1.4012984643248171e-45", "7.006492321624085e-46", "7.006492321624086e-46",
      "4.9406564584124654e-324", "2.4703282292062328e-324", "1.7976931348623157e308", "1.8e308",
      "1e-99999", "1e99999", "0", "-0", "0e0", "000.000", "9007199254740993", "16777217", "33554435",
  };
  for (int i = 0; i < kWordsPerKind; ++i) words.push_back(make.NearTie());
  ExpectFloatAgreement(words);
}

TEST(AsciiScanAgreement, IntegersMatchSaturatingPercentD) {
  WordMaker make(7);
  std::vector<std::string> words = {"2147483647", "2147483648", "-2147483648", "-2147483649", "0", "-0", "+0",
                                    "00000000000000000000000000042", "-", "+", ""};
  words.pop_back();  // the empty word stands for the end of the input, tested apart
  for (int i = 0; i < kWordsPerKind; ++i) words.push_back(make.Integer());
  BodyReader asInteger(PlyEncoding::Ascii, Join(words));
  BodyReader asFloat(PlyEncoding::Ascii, Join(words));
  plyProperty red(-1, "red", TOKEN_UCHAR);
  const std::int32_t untouched = -12345;
  int mismatches = 0;
  for (std::size_t n = 0; n < words.size(); ++n) {
    const std::string& word = words[n];
    char* stop = nullptr;
    long long wide = std::strtoll(word.c_str(), &stop, 10);
    bool number = stop != word.c_str();
    std::int32_t expected = !number ? untouched
                            : wide > INT32_MAX ? INT32_MAX
                            : wide < INT32_MIN ? INT32_MIN
                                               : std::int32_t(wide);
    // Within the range, the C library's own "%d" agrees.
    int scanned = 0;
    if (number && wide == expected && std::sscanf(word.c_str(), "%d", &scanned) == 1) {
      EXPECT_EQ(scanned, expected) << word;
    }

    std::int32_t value = untouched;
    float f = -1;
    asInteger.reader.ReadValue(n % 2 ? TOKEN_INT : TOKEN_UINT, value);
    asFloat.reader.ReadProperty(red, f);
    float expectedFloat = number ? float(expected) : 0.0f;
    if (value != expected || !SameFloat(f, expectedFloat)) {
      if (++mismatches <= 10)
        ADD_FAILURE() << '"' << word << "\": int " << value << ", float " << f << "; expected " << expected;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
