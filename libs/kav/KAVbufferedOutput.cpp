// Parser framework - an output stream that can be silenced.
#include "KAVbufferedOutput.h"

#include <cerrno>

KAVbufferedOutput::KAVbufferedOutput() : file(nullptr), silent(false), writeError(0) {}

KAVbufferedOutput::KAVbufferedOutput(std::FILE* stream) : file(stream), silent(false), writeError(0) {}

// The stream must still be open here: it is flushed, not closed.
KAVbufferedOutput::~KAVbufferedOutput() { Flush(); }

void KAVbufferedOutput::Append(const char* data, std::size_t n) {
  if (file) {
    if (std::fwrite(data, 1, n, file) != n) Failed();
  } else
    text.append(data, n);
}

void KAVbufferedOutput::Flush() {
  if (file && std::fflush(file) != 0) Failed();
}

void KAVbufferedOutput::Failed() {
  // Only the first failure is kept. EIO stands in when errno is 0, since a stored 0 would read as
  // no failure.
  if (!writeError) writeError = errno ? errno : EIO;
}
