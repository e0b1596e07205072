// ostrel - writes a scene object as Wavefront OBJ.
#pragma once

#include <cstdint>
#include <cstdio>

#include "pObject.h"

struct ObjCounts {
  std::int32_t vertices = 0;
  std::int32_t faces = 0;
  // Faces OBJ cannot hold: those without vertices or with an index the
  // object has no vertex for.
  std::int32_t skipped = 0;
};

// Writes "o NAME"; one "v x y z" line per vertex, "v x y z r g b" when the
// object has colours (the common extension; alpha is left out); then one
// "vt u v" line per vertex when it has texture coordinates and one
// "vn x y z" line per vertex when it has normals; then one "f" line per face
// with 1-based indices, each index naming the vertex's own texture
// coordinate and normal too ("f 1/1/1 ...", "f 1//1 ...", "f 1/1 ..."). Every
// number is written in the shortest form that reads back to the same float
// (NaN payloads aside). An attribute array shorter than the vertex array
// gives its missing items the defaults (0, and colour 0 0 0). False when the
// stream reports a write error.
bool WriteObj(const pObject& object, std::FILE* out, ObjCounts& counts);
