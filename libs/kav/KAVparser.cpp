// Parser framework - the parser base: hooks the framework drives, the output stream and the result slot.
#include "KAVparser.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <new>

KAVparser::KAVparser(KAVtextBufferedOutput* out, KAVappliInterface* application)
    : output(out), appli(application), result(nullptr), lexer(nullptr), input(nullptr),
      ownOutput(nullptr), aborted(false), failure(0) {
  if (!output) output = ownOutput = new KAVtextBufferedOutput(stdout);
}

KAVparser::~KAVparser() { delete ownOutput; }

std::int32_t KAVparser::Restart() { return 0; }

void KAVparser::Finish() {}

std::int32_t KAVparser::SetInput(entry_ref, unsigned char) { return ENOTSUP; }

std::int32_t KAVparser::Parse() {
  aborted = false;
  incomplete.clear();
  failure = 0;
  std::int32_t status = 0;
  // A parser that runs out of memory fails this input, not the host. A hook
  // that met a failed read saw only the end of the input: its status is not
  // an answer about the input, and no later hook runs.
  try {
    status = Restart();
    if (status == 0 && !Failure()) status = Identify();
    if (status == 0 && !Failure()) {
      if (lexer && lexer->Rewind()) {
        status = ParseFile();
        // A stream is whole, and known to be sound, only at its end: what
        // it held behind the parser's last read can still fail the parse.
        if (input) input->WaitForEnd();
      } else if (!Failure()) {
        failure = EIO;
      }
    }
  } catch (const std::bad_alloc&) {
    failure = ENOMEM;
  }
  Finish();
  if (!Failure()) return status;
  // Kept, so that the reason outlives the input.
  failure = Failure();
  incomplete.clear();
  return KAV_PARSE_FAILED;
}

std::string KAVparser::InputStart(std::size_t most) const {
  std::string bytes;
  if (!input || most == 0) return bytes;
  bytes.resize(std::size_t(std::min<std::uint64_t>(most, input->Size())));
  bytes.resize(input->ReadAt(0, bytes.data(), bytes.size()));
  return bytes;
}

void KAVparser::Terminate() {
  if (input) input->Close();
}

void KAVparser::Abort() { aborted = true; }
