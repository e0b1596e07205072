// Tests - scene objects built by hand for the host's writers, and the bytes a writer makes of one.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "pObject.h"

// Which optional arrays a hand-built object has.
enum : unsigned {
  WITH_NORMALS = 1,
  WITH_COLOURS = 2,
  WITH_TEX_COORDS = 4,
};

inline void AddFace(pObject& object, const std::vector<std::int32_t>& indices) {
  object.faces.AddItem(object.faces.NewFace(nullptr, std::int32_t(indices.size()), indices.data()));
}

// A triangle: points (0 0 0), (1 0 0), (0 1 0), one face (0 1 2) and the
// arrays asked for: normals (0 0 1), (0 0 -1), (0.5 0.25 0.125); colours
// (1 0.5 0 1), (0 0 1 0.25), (0.1 0.2 0.3 0.4); texture coordinates (0 0),
// (1 0), (0.75 1).
inline void MakeTriangle(pObject& object, unsigned attributes) {
  object.vertices->AddItem(pPoint3(0, 0, 0));
  object.vertices->AddItem(pPoint3(1, 0, 0));
  object.vertices->AddItem(pPoint3(0, 1, 0));
  if (attributes & WITH_NORMALS) {
    CorvelArray<pVector3>* normals = object.NewNormals(3);
    for (pVector3 n : {pVector3(0, 0, 1), pVector3(0, 0, -1), pVector3(0.5f, 0.25f, 0.125f)})
      normals->AddItem(n);
  }
  if (attributes & WITH_COLOURS) {
    CorvelArray<pColour>* colours = object.NewColours(3);
    for (pColour c : {pColour(1, 0.5f, 0), pColour(0, 0, 1, 0.25f), pColour(0.1f, 0.2f, 0.3f, 0.4f)})
      colours->AddItem(c);
  }
  if (attributes & WITH_TEX_COORDS) {
    CorvelArray<pTexCoord>* texCoords = object.NewTexCoords(3);
    for (pTexCoord t : {pTexCoord(0, 0), pTexCoord(1, 0), pTexCoord(0.75f, 1)}) texCoords->AddItem(t);
  }
  AddFace(object, {0, 1, 2});
}

// What `write(stream)` puts into a stream; a failure when it reports an error.
template <typename Write>
std::string Written(Write write) {
  char* data = nullptr;
  std::size_t size = 0;
  std::FILE* stream = ::open_memstream(&data, &size);
  if (!stream) {
    ADD_FAILURE() << "open_memstream failed";
    return {};
  }
  EXPECT_TRUE(write(stream));
  std::fclose(stream);
  std::string bytes(data, size);
  std::free(data);
  return bytes;
}
