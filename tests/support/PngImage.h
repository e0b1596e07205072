// Tests - a PNG file read back as 8-bit RGB, to check what an image shows.
#pragma once

#include <png.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

struct PngImage {
  bool read = false;
  std::string error;  // why it was not read
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> rgb;  // rows top to bottom, three bytes per pixel

  // Pixel (x, y) as {red, green, blue}.
  std::vector<int> At(std::uint32_t x, std::uint32_t y) const {
    const std::uint8_t* p = rgb.data() + (std::size_t(y) * width + x) * 3;
    return {p[0], p[1], p[2]};
  }
};

// Whatever the file's colour type or depth, the pixels come back as RGB.
inline PngImage ReadPng(const std::string& path) {
  PngImage image;
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) {
    image.error = png.message;
    return image;
  }
  png.format = PNG_FORMAT_RGB;
  image.width = png.width;
  image.height = png.height;
  image.rgb.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr)) {
    image.error = png.message;
    png_image_free(&png);
    return image;
  }
  image.read = true;
  return image;
}
