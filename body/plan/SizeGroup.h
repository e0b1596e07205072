// Body reader - the size group that picks a binary read for a type code, and the bytes that read consumes.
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

// The bytes a binary value read of the type consumes: 4 for a float, the
// size group for the other codes of groups 1, 2, 4 and 8, and 0 for a code of
// any other group, which reads nothing (though passing over a scalar of it
// skips its TypeSize).
inline std::int32_t ReadWidth(std::int32_t type) {
  const std::int32_t group = SizeGroup(type);
  if (group != 1 && group != 2 && group != 4 && group != 8) return 0;
  return type == TOKEN_FLOAT ? 4 : group;
}
