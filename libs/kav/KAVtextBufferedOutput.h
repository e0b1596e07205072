// Parser framework - the text stream parsers echo to: text, characters, numbers and line ends.
#pragma once

#include <cstdint>

#include "KAVbufferedOutput.h"

// The end-of-line object: inserting it ends the current line.
class KAVbufferEol {};

class KAVtextBufferedOutput : public KAVbufferedOutput {
public:
  KAVtextBufferedOutput() = default;
  explicit KAVtextBufferedOutput(std::FILE* file) : KAVbufferedOutput(file) {}

  // Zero-terminated text; a null pointer writes nothing.
  KAVtextBufferedOutput& operator<<(const char* text);
  // A float as C's "%g" prints it.
  KAVtextBufferedOutput& operator<<(float value);
  // A 32-bit integer in decimal.
  KAVtextBufferedOutput& operator<<(std::int32_t value);
  KAVtextBufferedOutput& operator<<(char c);
  // Ends the line.
  KAVtextBufferedOutput& operator<<(const KAVbufferEol&);
};
