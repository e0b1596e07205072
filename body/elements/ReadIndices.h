// Body reader - one list of vertex indices, a face's or a strip's, read within the body's budget.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "values/ReadBinaryValue.h"
#include "plan/SizeGroup.h"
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
  std::int32_t i = 0;
  // Binary indices of a fixed width are decoded where they lie in the
  // input's window, a window at a time, as the typed reads would decode
  // them; the reads below take over where the window cannot be refilled.
  const std::int32_t group = SizeGroup(property.type);
  if (inPlaceInput && format != TOKEN_ASCII && (group == 1 || group == 2 || group == 4 || group == 8)) {
    const std::size_t width = std::size_t(TypeSize(property.type));
    const bool swap = inPlaceInput->SwapsBytes();
    while (i < n && inPlaceInput->Want(width)) {
      const std::size_t whole = std::min<std::size_t>(inPlaceInput->Available() / width, std::size_t(n - i));
      const char* data = inPlaceInput->Data();
      for (std::size_t k = 0; k < whole; ++k, data += width, ++i) {
        std::int32_t index = 0;
        binary_value::Decode(property.type, data, swap, index);
        take(i, index);
      }
      inPlaceInput->Advance(whole * width);
    }
  }
  for (; i < n; ++i) {
    // Each index starts at 0, so a word that spells no number gives 0
    // rather than the index before it.
    std::int32_t index = 0;
    ReadValue(property.type, index);
    take(i, index);
  }
  return true;
}
