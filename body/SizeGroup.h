// Body reader - the size group that picks a binary read for a type code.
#pragma once

#include <cstdint>

#include "header/PlyTokens.h"

// 1 shifted left by (type - TOKEN_CHAR) / 2, the division truncating: 1 for
// the char types and TOKEN_LIST, 2 for the short types, 4 for the int types,
// 8 for float and double together. Codes below TOKEN_LIST have no meaningful
// shift and give 0, as do codes so large that the shift would leave 32 bits.
inline std::int32_t SizeGroup(std::int32_t type) {
  if (type < TOKEN_LIST) return 0;
  std::int32_t shift = (type - TOKEN_CHAR) / 2;
  return shift < 31 ? std::int32_t(1) << shift : 0;
}
