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

// Writes "o NAME", one "v x y z" line per vertex and one "f" line per face
// with 1-based indices. Every coordinate is written in the shortest form that
// reads back to the same float (NaN payloads aside). False when the stream
// reports a write error.
bool WriteObj(const pObject& object, std::FILE* out, ObjCounts& counts);
