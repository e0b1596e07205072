// Scene library - a polygon face: a material and the indices of its vertices.
#include "pFace.h"

#include <cstdlib>
#include <cstring>

pFace::pFace(pMaterial* faceMaterial, std::int32_t n, const std::int32_t* source)
    : material(faceMaterial), count(0), indices(nullptr) {
  if (n <= 0 || !source) return;
  indices = n <= kInlineIndices ? inlineIndices
                                : static_cast<std::int32_t*>(std::malloc(std::size_t(n) * sizeof(std::int32_t)));
  if (!indices) return;
  std::memcpy(indices, source, std::size_t(n) * sizeof(std::int32_t));
  count = n;
}

pFace::~pFace() {
  if (indices != inlineIndices) std::free(indices);
}
