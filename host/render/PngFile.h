// ostrel's renderer - an image written as a PNG file.
#pragma once

#include <cstdio>
#include <string>

#include "Image.h"

// Writes the image to `path` as an 8-bit RGB PNG, replacing any file there.
// False, with the reason in `error`, when the file cannot be written.
bool WritePng(const Image& image, const std::string& path, std::string& error);

// Writes the image as an 8-bit RGB PNG to the stream, which stays open.
// False, with errno set (ENOMEM when the encoder's memory ran out), when
// it cannot be written.
bool WritePng(const Image& image, std::FILE* file);
