// Scene library - a polygon face: a material and the indices of its vertices.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

class pMaterial;

// A face and its indices are one block of a pFaceStore: the indices follow
// `count` directly, so a triangle takes 24 bytes and needs no heap block of
// its own. Faces are made and released only by their store (a face list's),
// which sizes each block for its indices; hence no public constructor,
// destructor, new or delete.
class pFace {
public:
  pFace(const pFace&) = delete;
  pFace& operator=(const pFace&) = delete;

  // Index i, for 0 <= i < count. Indices are stored as given: they may name
  // vertices the object does not have.
  std::int32_t operator[](std::int32_t i) const { return Indices()[i]; }
  bool IsTriangle() const { return count == 3; }
  bool IsQuad() const { return count == 4; }
  // The face's own copy of its `count` indices.
  const std::int32_t* Indices() const {
    return reinterpret_cast<const std::int32_t*>(reinterpret_cast<const unsigned char*>(this) + kIndicesOffset);
  }

  pMaterial* material;  // not owned: materials belong to the scene
  std::int32_t count;

private:
  friend class pFaceStore;

  static constexpr std::size_t kIndicesOffset = sizeof(pMaterial*) + sizeof(std::int32_t);

  // Bytes of the block that holds a face of `count` vertices (a negative
  // count is 0), a multiple of the face's alignment.
  static std::size_t BlockSize(std::int32_t count) {
    std::size_t bytes = kIndicesOffset + (count > 0 ? std::size_t(count) * sizeof(std::int32_t) : 0);
    bytes = (bytes + alignof(pFace) - 1) & ~(alignof(pFace) - 1);
    return bytes < sizeof(pFace) ? sizeof(pFace) : bytes;
  }

  // A face of `count` vertices in a block of BlockSize(count) bytes; a
  // negative count or no index array makes a face of 0 vertices. The face
  // copies the indices, so the caller may release its array right after.
  pFace(pMaterial* faceMaterial, std::int32_t n, const std::int32_t* indices)
      : material(faceMaterial), count(n > 0 && indices ? n : 0) {
    std::int32_t* copy = Indices();
    // Triangles and quads, nearly every face, copy without a call.
    if (count <= 4) {
      for (std::int32_t i = 0; i < count; ++i) copy[i] = indices[i];
    } else {
      std::memcpy(copy, indices, std::size_t(count) * sizeof(std::int32_t));
    }
  }
  ~pFace() = default;
  std::int32_t* Indices() {
    return reinterpret_cast<std::int32_t*>(reinterpret_cast<unsigned char*>(this) + kIndicesOffset);
  }
};

static_assert(offsetof(pFace, count) + sizeof(std::int32_t) == sizeof(pMaterial*) + sizeof(std::int32_t),
              "the indices follow the count directly");
