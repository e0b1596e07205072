// Tests - the whitespace test that separates header words.
#include "IsSpace.h"

#include <gtest/gtest.h>

TEST(IsSpace, HoldsForTheSixCLocaleWhitespaceBytesOnly) {
  for (int byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    bool expected = byte == ' ' || byte == '\t' || byte == '\n' || byte == '\v' || byte == '\f' || byte == '\r';
    // Passed as a plain char, so bytes from 128 up arrive as negative values.
    EXPECT_EQ(IsSpace(static_cast<char>(byte)) != 0, expected);
  }
}
