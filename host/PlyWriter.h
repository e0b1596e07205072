// ostrel - writes a scene object as a PLY file, in any of the three encodings.
#pragma once

#include <cstdint>
#include <cstdio>

#include "pObject.h"

// The encodings of a PLY body.
enum PlyFormat : std::int32_t {
  PLY_FORMAT_ASCII,
  PLY_FORMAT_BINARY_LITTLE_ENDIAN,
  PLY_FORMAT_BINARY_BIG_ENDIAN,
};

// The word a PLY format line gives the encoding: "ascii",
// "binary_little_endian" or "binary_big_endian".
const char* PlyFormatWord(PlyFormat format);

// Writes the object as a PLY file that reads back to the same object:
// - element "vertex", one instance per vertex: float x, y, z; float nx, ny,
//   nz when it has normals; red, green, blue (and alpha when the source had
//   it) when it has colours, as uchar or ushort for colours read from 8- or
//   16-bit integers (the integer the component was scaled from, rounded and
//   clamped to the type's range) and as float otherwise; float texture_u,
//   texture_v when it has texture coordinates;
// - element "face", one instance per face, only when it has faces: a list
//   "vertex_indices" of int, its count a uchar, or a ushort or uint when a
//   face has more than 255 or 65535 corners; every face and index as stored,
//   faces without corners and indices naming no vertex included.
// ASCII floats take the shortest text that reads back to the same float (NaN
// payloads aside: a NaN is "nan" or "-nan"); binary ones keep their bits. An
// attribute array shorter than the vertex array gives its missing items the
// defaults (0s; alpha 1). False when the stream reports a write error.
bool WritePly(const pObject& object, PlyFormat format, std::FILE* out);
