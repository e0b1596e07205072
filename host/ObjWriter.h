// ostrel - writes a scene object as Wavefront OBJ.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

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

// What an OBJ can take from a file beyond the object: texture coordinates
// per face corner and the texture the faces are drawn with.
struct ObjExtras {
  // Face f's corners' coordinates, u v pairs back to back, are items
  // faceTexCoords[faceTexOffsets[f]] to faceTexCoords[faceTexOffsets[f + 1]]
  // (offsets in floats); faces past the offsets' end have none.
  std::vector<float> faceTexCoords;
  std::vector<std::uint64_t> faceTexOffsets;
  // When not empty: "mtllib" names this file (written beside the OBJ by the
  // caller) and the faces use its material "texture".
  std::string mtlFile;
};

// WriteObj, and: "mtllib MTL" and "usemtl texture" before the faces when
// extras.mtlFile is set; when the object has no texture coordinates of its
// own, one "vt u v" line per corner of each face whose list holds exactly a
// pair per corner, named by that face ("f 1/1 2/2 3/3", with normals
// "f 1/1/1 ..."), other faces as without texture coordinates.
bool WriteObj(const pObject& object, const ObjExtras& extras, std::FILE* out, ObjCounts& counts);
