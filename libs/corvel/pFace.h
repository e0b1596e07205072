// Scene library - a polygon face: a material and the indices of its vertices.
#pragma once

#include <cstdint>

class pMaterial;

class pFace {
public:
  // Faces of up to this many vertices (triangles and quads) keep their
  // indices inside the face, so making one costs a single allocation.
  static constexpr std::int32_t kInlineIndices = 4;

  // A face of `count` vertices (a negative count is 0). The face keeps its own
  // copy of the indices, so the caller may release its array right after.
  // When the copy cannot be allocated the face has 0 vertices.
  pFace(pMaterial* faceMaterial, std::int32_t count, const std::int32_t* indices);
  ~pFace();
  pFace(const pFace&) = delete;
  pFace& operator=(const pFace&) = delete;

  // Index i, for 0 <= i < count. Indices are stored as given: they may name
  // vertices the object does not have.
  std::int32_t operator[](std::int32_t i) const { return indices[i]; }
  bool IsTriangle() const { return count == 3; }
  bool IsQuad() const { return count == 4; }

  pMaterial* material;  // not owned: materials belong to the scene
  std::int32_t count;
  std::int32_t* indices;  // `inlineIndices`, heap storage of its own, or null for 0 vertices

private:
  std::int32_t inlineIndices[kInlineIndices];
};
