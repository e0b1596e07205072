// Floor reader - the fixed layout of a triangle mesh read from a PLY header: where each vertex value lies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum FloorFormat { FLOOR_ASCII, FLOOR_LITTLE_ENDIAN, FLOOR_BIG_ENDIAN };

// Where a vertex property's value goes. The floats land in the position or
// normal array at the role's index, the uchars in the colour array.
enum FloorRole {
  ROLE_SKIP,  // read over
  ROLE_X,
  ROLE_Y,
  ROLE_Z,
  ROLE_NX,
  ROLE_NY,
  ROLE_NZ,
  ROLE_RED,
  ROLE_GREEN,
  ROLE_BLUE,
  ROLE_ALPHA
};

struct FloorProperty {
  FloorRole role = ROLE_SKIP;
  int bytes = 0;  // its size in a binary record
};

struct FloorLayout {
  FloorFormat format = FLOOR_ASCII;
  std::size_t headerBytes = 0;  // up to and including the end_header line
  std::int64_t vertices = 0;
  std::int64_t faces = 0;  // 0 when the file has no face element
  std::vector<FloorProperty> vertexProperties;
  int vertexBytes = 0;                     // one binary vertex record
  int positionOffset[3] = {0, 0, 0};       // byte offsets of x, y, z in it
  int normalOffset[3] = {-1, -1, -1};      // of nx, ny, nz; -1 when not read
  int colourOffset[4] = {-1, -1, -1, -1};  // of red, green, blue, alpha; -1 when not read
  int countBytes = 1;                      // the face list's count: 1, 2 or 4 bytes

  bool HasNormals() const { return normalOffset[0] >= 0; }
  bool HasColours() const { return colourOffset[0] >= 0; }
  int FaceBytes() const { return countBytes + 12; }  // one binary face: its count and three int32 indices
};

// Reads the header at the start of text (length bytes, which must hold all of
// it). attributes asks for the normals (float nx ny nz) and colours (uchar
// red green blue, alpha optional) besides the positions. Returns false, with
// the reason in error, for anything but a vertex element of scalar
// properties with float x, y, z, optionally followed by a face element of
// one `list <integer> <int|uint>` of indices.
bool ParseFloorLayout(const char* text, std::size_t length, bool attributes, FloorLayout& layout,
                      std::string& error);
