// Body reader - the indices of one framed binary face, decoded where they lie.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "plan/ElementPlan.h"
#include "values/ReadBinaryValue.h"
#include "header/PlyTokens.h"

// Decodes the `n` index items from `item` on into `indices`, in the plan's
// item type. The usual type, int, is copied with the byte order decided by
// `swap` once per file rather than per value.
inline void DecodeFramedIndices(const FacePlan& plan, const char* item, std::size_t n, bool swap,
                                std::int32_t* indices) {
  if (plan.itemType == TOKEN_INT) {
    for (std::size_t i = 0; i < n; ++i, item += 4) {
      std::uint32_t bits;
      std::memcpy(&bits, item, sizeof bits);
      indices[i] = std::int32_t(swap ? __builtin_bswap32(bits) : bits);
    }
  } else {
    for (std::size_t i = 0; i < n; ++i, item += plan.itemWidth)
      binary_value::Decode(plan.itemType, item, swap, indices[i]);
  }
}
