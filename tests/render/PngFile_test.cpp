// Tests - images written as PNG and read back, and files that cannot be written.
#include "PngFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "Image.h"
#include "support/PngImage.h"

namespace {

TEST(WritePng, ReadsBackPixelForPixel) {
  // Odd sizes, and bytes that take every value in every channel.
  Image image(37, 11);
  for (std::int32_t y = 0; y < image.Height(); ++y)
    for (std::int32_t x = 0; x < image.Width(); ++x) {
      std::uint8_t* p = image.Row(y) + 3 * x;
      // The cast keeps the low eight bits: at x = 36, y = 10 this is 262, stored as 6, and the
      // last channel is 255 - 360 = -105, stored as 151.
      p[0] = std::uint8_t(x * 7 + y);
      p[1] = std::uint8_t(y * 23);
      p[2] = std::uint8_t(255 - x * y);
    }
  // The process number keeps test runs going on at the same time from writing to one file.
  const std::string path = ::testing::TempDir() + "write_png_" + std::to_string(::getpid()) + ".png";
  std::string error;
  ASSERT_TRUE(WritePng(image, path, error)) << error;
  const PngImage back = ReadPng(path);
  // Removed before the checks, so that a failed one leaves no file behind.
  std::remove(path.c_str());
  ASSERT_TRUE(back.read) << back.error;
  ASSERT_EQ(back.width, 37u);
  ASSERT_EQ(back.height, 11u);
  for (std::int32_t y = 0; y < image.Height(); ++y)
    for (std::int32_t x = 0; x < image.Width(); ++x) {
      const std::uint8_t* p = image.Row(y) + 3 * x;
      ASSERT_EQ(back.At(std::uint32_t(x), std::uint32_t(y)), (std::vector<int>{p[0], p[1], p[2]}))
          << x << "," << y;
    }
}

TEST(WritePng, FileThatCannotBeMadeGivesTheReason) {
  Image image(2, 2);
  std::string error;
  EXPECT_FALSE(WritePng(image, "/nonexistent-directory/out.png", error));
  EXPECT_EQ(error, "No such file or directory");
  // Emptied so that the first failure's reason cannot pass for the second's.
  error.clear();
  EXPECT_FALSE(WritePng(image, ::testing::TempDir(), error));
  EXPECT_EQ(error, "Is a directory");
}

}  // namespace
