// Body reader - one list of vertex indices, a face's or a strip's, read within the body's budget.
#pragma once

#include <cstdint>

#include "header/plyProperty.h"
#include "reader/ParserPly.h"

// Reads the list's count, then as many of its indices as the budget lets it
// read: `begin(n)` hears how many before the first, `take(i, index)` gets
// each in turn. A negative count reads no indices and gives false.
template <typename Begin, typename Take>
bool ParserPly::ReadIndices(const plyProperty& property, Begin begin, Take take) {
  std::int32_t declared = 0;
  ReadValue(property.countType, declared);
  if (declared < 0) return false;
  const std::int32_t n = budget.ItemsToRead(declared, property.type);
  budget.Visit(std::uint64_t(n));
  begin(n);
  for (std::int32_t i = 0; i < n; ++i) {
    // Each index starts at 0, so a word that spells no number gives 0
    // rather than the index before it.
    std::int32_t index = 0;
    ReadValue(property.type, index);
    take(i, index);
  }
  return true;
}
