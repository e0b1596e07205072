// Scene library - a polygon face: a material and the indices of its vertices.
#include "pFace.h"

#include <cstring>

static_assert(offsetof(pFace, count) + sizeof(std::int32_t) == sizeof(pMaterial*) + sizeof(std::int32_t),
              "the indices follow the count directly");

pFace::pFace(pMaterial* faceMaterial, std::int32_t n, const std::int32_t* source)
    : material(faceMaterial), count(n > 0 && source ? n : 0) {
  if (count > 0) std::memcpy(Indices(), source, std::size_t(count) * sizeof(std::int32_t));
}
