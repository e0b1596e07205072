// Body reader - one value decoded into a signed 32-bit integer (counts and indices).
#include "values/ReadAsciiValue.h"
#include "values/ReadBinaryValue.h"
#include "header/NumberScan.h"
#include "reader/ParserPly.h"

void ParserPly::ReadValue(std::int32_t type, std::int32_t& value) {
  if (format == TOKEN_ASCII) {
    if (ReadAsciiValueInPlace(type, value)) return;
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

  ReadBinaryValue(type, value);
}
