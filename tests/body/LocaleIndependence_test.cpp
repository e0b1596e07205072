// Tests - ASCII values scan the same under a locale whose decimal separator is a comma.
#include <clocale>
#include <cmath>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "BodyReader.h"
#include "PlyTokens.h"
#include "plyProperty.h"

namespace {

// Switches the whole process to a comma-decimal locale for the scope, when
// one is installed.
class CommaLocale {
public:
  CommaLocale() : previous(std::setlocale(LC_ALL, nullptr)) {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"})
      if (std::setlocale(LC_ALL, name)) return;
    previous.clear();
  }
  ~CommaLocale() {
    if (!previous.empty()) std::setlocale(LC_ALL, previous.c_str());
  }
  bool Active() const { return !previous.empty(); }

private:
  std::string previous;
};

TEST(LocaleIndependence, CommaDecimalLocaleChangesNoValue) {
  CommaLocale comma;
  if (!comma.Active()) GTEST_SKIP() << "no comma-decimal locale is installed";
  ASSERT_STREQ(std::localeconv()->decimal_point, ",");

  struct {
    const char* word;
    float asFloat;
    std::int32_t asInt;
  } const cases[] = {
      {"1.5", 1.5f, 1}, {"-2.75e2", -275.0f, -275}, {"0x1.8p4", 24.0f, 24}, {"1,5", 1.0f, 1}, {"-inf", -INFINITY, INT32_MIN},
  };
  plyProperty x(-1, "x", TOKEN_FLOAT);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    float value = 0;
    std::int32_t integer = 0;
    BodyReader asFloat(PlyEncoding::Ascii, std::string(c.word) + " ");
    asFloat.reader.ReadProperty(x, value);
    BodyReader asInt(PlyEncoding::Ascii, std::string(c.word) + " ");
    asInt.reader.ReadValue(TOKEN_DOUBLE, integer);
    EXPECT_EQ(value, c.asFloat);
    EXPECT_EQ(integer, c.asInt);
  }
}

}  // namespace
