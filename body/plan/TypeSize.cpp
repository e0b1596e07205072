// Body reader - the widths of values and lists in binary data.
#include "plan/SizeGroup.h"
#include "header/plyProperty.h"
#include "reader/ParserPly.h"

std::int32_t ParserPly::TypeSize(std::int32_t type) {
  // A float is 4 bytes, though it shares the double's size group.
  return type == TOKEN_FLOAT ? 4 : SizeGroup(type);
}

std::int64_t ParserPly::ListSize(const plyProperty& property, std::int32_t count) {
  if (!property.IsList()) return -1;
  if (count < 0) return 0;
  return std::int64_t(TypeSize(property.type)) * count;
}
