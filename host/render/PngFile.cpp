// ostrel's renderer - an image written as a PNG file.
#include "PngFile.h"

#include <png.h>
#include <zlib.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace {

// libpng reports errors through a longjmp back into the function that set
// it, so that function holds no C++ objects with destructors.
// A write that fails leaves its reason in errno; libpng's own message is
// only "Write Error".
// Its other failures, with no errno, are its memory running out: the
// images this writer gives it are always valid.
void Fail(png_structp png, png_const_charp) {
  if (errno == 0) errno = ENOMEM;
  *static_cast<int*>(png_get_error_ptr(png)) = errno;
  png_longjmp(png, 1);
}
void Ignore(png_structp, png_const_charp) {}

// False, with the errno of the failure in `error`.
bool Encode(const Image& image, std::FILE* file, int& error) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, Fail, Ignore);
  if (!png) {
    error = ENOMEM;
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    if (!info) error = ENOMEM;
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, png_uint_32(image.Width()), png_uint_32(image.Height()), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Rendered images are flat background and smooth shading: the difference
  // from the pixel to the left is mostly runs of zeros, which run-length
  // deflate packs nearly as tight as the default, many times faster.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
  png_set_compression_strategy(png, Z_RLE);
  png_set_compression_level(png, Z_BEST_SPEED);
  png_write_info(png, info);
  for (std::int32_t y = 0; y < image.Height(); ++y) png_write_row(png, image.Row(y));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool WritePng(const Image& image, const std::string& path, std::string& error) {
  // Opened here rather than by libpng, so that a failure names its reason.
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    error = std::strerror(errno);
    return false;
  }
  const bool written = WritePng(image, file);
  const int code = errno;
  const int closeErrno = std::fclose(file) == 0 ? 0 : errno;
  if (!written || closeErrno)
    error = code == ENOMEM ? "out of memory" : std::strerror(written ? closeErrno : code);
  return written && !closeErrno;
}

bool WritePng(const Image& image, std::FILE* file) {
  errno = 0;
  int error = 0;
  if (Encode(image, file, error) && std::fflush(file) == 0) return true;
  if (error) errno = error;
  return false;
}
