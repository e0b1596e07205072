// Header reader - the whitespace test that separates words.
#pragma once

#include <cstdint>

namespace ply_detail {
extern const std::uint8_t spaceTable[256];
}

// Non-zero for space, tab, line feed, vertical tab, form feed and carriage
// return (the C locale's isspace), 0 for every other byte, from 128 up and the
// zero byte included. Needs no locale.
inline int IsSpace(char c) { return ply_detail::spaceTable[static_cast<unsigned char>(c)]; }
