// ostrel's renderer - an 8-bit RGB image, rows top to bottom.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class Image {
public:
  Image(std::int32_t imageWidth, std::int32_t imageHeight)
      : width(imageWidth),
        height(imageHeight),
        // Left unset: the renderer writes every pixel, from its own threads.
        pixels(new std::uint8_t[std::size_t(imageWidth) * std::size_t(imageHeight) * 3]) {}

  std::int32_t Width() const { return width; }
  std::int32_t Height() const { return height; }
  // Bytes from one row's start to the next: three per pixel.
  std::size_t Stride() const { return std::size_t(width) * 3; }
  std::uint8_t* Row(std::int32_t y) { return pixels.get() + std::size_t(y) * Stride(); }
  const std::uint8_t* Row(std::int32_t y) const { return pixels.get() + std::size_t(y) * Stride(); }
  // The red, green and blue bytes of pixel (x, y).
  const std::uint8_t* At(std::int32_t x, std::int32_t y) const { return Row(y) + std::size_t(x) * 3; }

private:
  std::int32_t width, height;
  std::unique_ptr<std::uint8_t[]> pixels;
};
