// Body reader - one scalar property's value decoded into a float.
#include <cstdio>

#include "values/ReadAsciiValue.h"
#include "values/ReadBinaryValue.h"
#include "header/NumberScan.h"
#include "header/plyProperty.h"
#include "reader/ParserPly.h"

void ParserPly::ReadProperty(const plyProperty& property, float& value) {
  if (property.IsList()) {
    // Straight to stdout: a silenced output stream does not hide it.
    std::printf("*** error ParserPly::ReadProperty float\n");
    return;
  }
  const std::int32_t type = property.type;

  if (format == TOKEN_ASCII) {
    if (ReadAsciiValueInPlace(type, value)) return;
    ReadWord();
    // Floating-point types scan as a correctly rounded double, then round to
    // the nearest float; every other type scans as "%d" would. A word that
    // spells no number, the empty word at the end of the input too, gives 0.
    if (type == TOKEN_FLOAT || type == TOKEN_DOUBLE) {
      double scanned;
      value = ScanDouble(tokenText, tokenText + tokenLength, scanned) ? static_cast<float>(scanned) : 0.0f;
    } else {
      std::int32_t scanned;
      value = ScanInt32(tokenText, scanned) ? static_cast<float>(scanned) : 0.0f;
    }
    return;
  }

  ReadBinaryValue(type, value);
}
