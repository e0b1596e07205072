// Tests - base64 as the page's blocks carry it: RFC 4648's vectors, every padding, every byte, threads.
#include "Base64.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(Base64, EncodesTheRfcVectorsWithPadding) {
  // The last case reaches the top of the alphabet: ff fe fd splits into the sextets 63, 63, 59 and
  // 61, which are '/', '/', '7' and '9'.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {"\xff\xfe\xfd", "//79"},
  };
  for (const auto& [bytes, text] : cases) {
    EXPECT_EQ(EncodeBase64(bytes), text) << bytes;
    // The size counts the padding, so one byte already needs 4 characters.
    EXPECT_EQ(Base64Size(bytes.size()), text.size());
    std::vector<std::uint8_t> back;
    ASSERT_TRUE(DecodeBase64(text, back)) << text;
    EXPECT_EQ(std::string(back.begin(), back.end()), bytes);
  }
}

TEST(Base64, EveryByteValueRoundTripsAtEveryPadding) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += char(b);
  // Lengths 256, 255 and 254 leave remainders 1, 0 and 2 modulo 3, hence two, no and one '='.
  for (std::size_t drop = 0; drop < 3; ++drop) {
    const std::string bytes = all.substr(drop);
    std::vector<std::uint8_t> back;
    ASSERT_TRUE(DecodeBase64(EncodeBase64(bytes), back));
    EXPECT_EQ(std::string(back.begin(), back.end()), bytes);
  }
}

TEST(Base64, ThreadsWriteWhatOneThreadWrites) {
  // More than a few of the pieces the threads take, and a padded end.
  std::vector<std::uint8_t> bytes(10 * 1000 * 1000 + 1);
  // The fixed seed gives the same bytes on every run, so a mismatch can be reproduced.
  std::mt19937 random(7);
  for (std::uint8_t& b : bytes) b = std::uint8_t(random());
  // The pointer overload writes into the caller's buffer, so both strings get their full size
  // first: 13,333,336 characters for 10,000,001 bytes.
  std::string one(Base64Size(bytes.size()), '\0'), many(one.size(), '\0');
  EncodeBase64(bytes.data(), bytes.size(), one.data(), 1);
  EncodeBase64(bytes.data(), bytes.size(), many.data(), 8);
  EXPECT_EQ(one, many);
  std::vector<std::uint8_t> back;
  ASSERT_TRUE(DecodeBase64(many, back));
  EXPECT_EQ(back, bytes);
}

TEST(Base64, DecodingRefusesWhatIsNotPaddedBase64) {
  std::vector<std::uint8_t> back;
  // Wrong lengths, three '=', a character outside the alphabet, and '=' before the end.
  for (const char* text : {"Zg=", "Zg", "Z===", "Zm9v!A==", "Zg==Zm8=", "=Zg=", "Zm 9v"})
    EXPECT_FALSE(DecodeBase64(text, back)) << text;
}

}  // namespace
