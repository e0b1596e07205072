// Parser framework - the parser base: hooks the framework drives, the output stream and the result slot.
#include "KAVparser.h"

#include <cerrno>
#include <cstdio>
#include <new>

KAVparser::KAVparser(KAVtextBufferedOutput* out, KAVappliInterface* application)
    : output(out), appli(application), result(nullptr), lexer(nullptr), input(nullptr),
      ownOutput(nullptr), aborted(false) {
  if (!output) output = ownOutput = new KAVtextBufferedOutput(stdout);
}

KAVparser::~KAVparser() { delete ownOutput; }

std::int32_t KAVparser::Restart() { return 0; }

void KAVparser::Finish() {}

std::int32_t KAVparser::SetInput(entry_ref, unsigned char) { return ENOTSUP; }

std::int32_t KAVparser::Parse() {
  aborted = false;
  incomplete.clear();
  std::int32_t status;
  // A parser that runs out of memory fails this input, not the host.
  try {
    status = Restart();
    if (status == 0) status = Identify();
    if (status == 0) status = lexer && lexer->Rewind() ? ParseFile() : EIO;
  } catch (const std::bad_alloc&) {
    status = ENOMEM;
  }
  Finish();
  return status;
}

void KAVparser::Terminate() {
  if (input) input->Close();
}

void KAVparser::Abort() { aborted = true; }
