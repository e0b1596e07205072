// Body reader - one value decoded into a signed 32-bit integer (counts and indices).
#include "Int32Conversion.h"
#include "SizeGroup.h"
#include "header/NumberScan.h"
#include "reader/ParserPly.h"

void ParserPly::ReadValue(std::int32_t type, std::int32_t& value) {
  if (format == TOKEN_ASCII) {
    ReadWord();
    if (type == TOKEN_FLOAT || type == TOKEN_DOUBLE) {
      double scanned;
      value = ScanDouble(tokenText, tokenText + tokenLength, scanned) ? TruncateToInt32(scanned) : 0;
    } else {
      // As "%d": a word that spells no number leaves the value as it was.
      ScanInt32(tokenText, value);
    }
    return;
  }

  switch (SizeGroup(type)) {
    case 1: {
      signed char bits;
      ReadInt8(bits);
      value = type == TOKEN_UCHAR ? std::int32_t(static_cast<unsigned char>(bits)) : std::int32_t(bits);
      break;
    }
    case 2: {
      std::int16_t bits;
      ReadInt16(bits);
      value = type == TOKEN_USHORT ? std::int32_t(static_cast<std::uint16_t>(bits)) : std::int32_t(bits);
      break;
    }
    case 4: {
      std::int32_t bits;
      ReadInt32(bits);
      value = type == TOKEN_UINT ? SaturateToInt32(static_cast<std::uint32_t>(bits)) : bits;
      break;
    }
    case 8:
      if (type == TOKEN_FLOAT) {
        float narrow;
        ReadFloat(narrow);
        value = TruncateToInt32(narrow);
      } else {
        double wide;
        ReadDouble(wide);
        value = TruncateToInt32(wide);
      }
      break;
    default:  // no binary form: nothing is read
      break;
  }
}
