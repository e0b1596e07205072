// Header reader - token codes of the header's words.
#pragma once

#include <cstdint>

// Keywords carry their own codes; every other word is an identifier (it holds
// an ASCII letter) or a number (anything else, the empty word included).
// The eight type codes are consecutive: tables go by the code minus TOKEN_CHAR.
enum : std::int32_t {
  TOKEN_PLY = 260,
  TOKEN_FORMAT = 261,
  TOKEN_ASCII = 262,
  TOKEN_BINARY_BIG_ENDIAN = 263,
  TOKEN_BINARY_LITTLE_ENDIAN = 264,
  TOKEN_COMMENT = 265,
  TOKEN_ELEMENT = 266,
  TOKEN_PROPERTY = 269,
  TOKEN_LIST = 273,
  TOKEN_CHAR = 274,
  TOKEN_UCHAR = 275,
  TOKEN_SHORT = 276,
  TOKEN_USHORT = 277,
  TOKEN_INT = 278,
  TOKEN_UINT = 279,
  TOKEN_FLOAT = 280,
  TOKEN_DOUBLE = 281,
  TOKEN_END_HEADER = 282,
  TOKEN_IDENTIFIER = 283,
  TOKEN_NUMBER = 284,
};

// True for the eight value type codes, TOKEN_CHAR to TOKEN_DOUBLE.
inline bool IsTypeToken(std::int32_t token) { return token >= TOKEN_CHAR && token <= TOKEN_DOUBLE; }
