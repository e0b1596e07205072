// Parser framework - an output stream that can be silenced.
#include "KAVbufferedOutput.h"

KAVbufferedOutput::KAVbufferedOutput() : file(nullptr), silent(false) {}

KAVbufferedOutput::KAVbufferedOutput(std::FILE* stream) : file(stream), silent(false) {}

KAVbufferedOutput::~KAVbufferedOutput() { Flush(); }

void KAVbufferedOutput::Append(const char* data, std::size_t n) {
  if (file)
    std::fwrite(data, 1, n, file);
  else
    text.append(data, n);
}

void KAVbufferedOutput::Flush() {
  if (file) std::fflush(file);
}
