// Header reader - the keyword table, the printed type names and the sized type names.
#include "PlyKeywords.h"

#include <cstring>

#include "PlyTokens.h"

namespace {

struct WordCode {
  const char* word;
  std::int32_t token;
};

const WordCode keywords[] = {
    {"ply", TOKEN_PLY},
    {"format", TOKEN_FORMAT},
    {"ascii", TOKEN_ASCII},
    {"binary_big_endian", TOKEN_BINARY_BIG_ENDIAN},
    {"binary_little_endian", TOKEN_BINARY_LITTLE_ENDIAN},
    {"comment", TOKEN_COMMENT},
    {"element", TOKEN_ELEMENT},
    {"property", TOKEN_PROPERTY},
    {"list", TOKEN_LIST},
    {"char", TOKEN_CHAR},
    {"uchar", TOKEN_UCHAR},
    {"short", TOKEN_SHORT},
    {"ushort", TOKEN_USHORT},
    {"int", TOKEN_INT},
    {"uint", TOKEN_UINT},
    {"float", TOKEN_FLOAT},
    {"double", TOKEN_DOUBLE},
    {"end_header", TOKEN_END_HEADER},
};

// Many writers name the types by their width; they mean the same eight types.
const WordCode sizedTypes[] = {
    {"int8", TOKEN_CHAR},   {"uint8", TOKEN_UCHAR},   {"int16", TOKEN_SHORT},   {"uint16", TOKEN_USHORT},
    {"int32", TOKEN_INT},   {"uint32", TOKEN_UINT},   {"float32", TOKEN_FLOAT}, {"float64", TOKEN_DOUBLE},
};

}  // namespace

const char* const plyTypeNames[8] = {"char", "uchar", "int16", "uint16", "int32", "uint32", "float", "double"};

void FillPlyKeywords(KAVlexemeTable& table) {
  for (const WordCode& entry : keywords) table.AddLexeme(entry.word, entry.token);
}

std::int32_t SizedTypeToken(const char* word) {
  for (const WordCode& entry : sizedTypes)
    if (std::strcmp(entry.word, word) == 0) return entry.token;
  return 0;
}
