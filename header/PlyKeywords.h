// Header reader - the keyword table, the printed type names and the sized type names.
#pragma once

#include <cstdint>

#include "KAVlexemeTable.h"

// Enters the header's 18 keywords and their token codes into the table.
void FillPlyKeywords(KAVlexemeTable& table);

// The printed names of the eight types, indexed by type code minus TOKEN_CHAR.
extern const char* const plyTypeNames[8];

// The type code of a sized type name (int8, uint8, int16, uint16, int32,
// uint32, float32, float64), or 0 for any other word.
std::int32_t SizedTypeToken(const char* word);
