// Parser framework - the parser base: hooks the framework drives, the output stream and the result slot.
#pragma once

#include <cstdint>
#include <string>

#include "KAVappliInterface.h"
#include "KAVbinBufferedInput.h"
#include "KAVlexer.h"
#include "KAVtextBufferedOutput.h"
#include "entry_ref.h"

// A parser turns one bound input into a result. The framework drives it
// through the virtual hooks below, declared in the order of the parser's
// table: Restart, Identify, ParseFile, Finish, destructor, SetInput, Parse,
// Terminate, Abort.
class KAVparser {
public:
  // `output` must outlive the parser; null makes the parser write to stdout
  // through a stream of its own. `appli` is only passed on.
  explicit KAVparser(KAVtextBufferedOutput* output = nullptr, KAVappliInterface* appli = nullptr);

  // Returns the parser to a state in which it can read an input; 0 on success.
  virtual std::int32_t Restart();
  // Tells whether the bound input is of this parser's format; 0 when it is.
  virtual std::int32_t Identify() = 0;
  // Reads the bound input into `result`; 0 on success.
  virtual std::int32_t ParseFile() = 0;
  // Called once after a parse, whatever its outcome.
  virtual void Finish();
  virtual ~KAVparser();
  // Binds the input. Returns 0, or a non-zero status when the input cannot be
  // opened (this base binds nothing). `flags` is reserved; pass 0.
  virtual std::int32_t SetInput(entry_ref ref, unsigned char flags);
  // Restart, Identify, then, only when Identify gave 0, a rewind of the input
  // and ParseFile; Finish in every case. Returns the last status, EIO when
  // the input cannot be rewound, or ENOMEM when a hook ran out of memory
  // (std::bad_alloc); the parser's result is then not set.
  virtual std::int32_t Parse();
  // Releases the bound input.
  virtual void Terminate();
  // Records a request to stop; IsAborted() reports it.
  virtual void Abort();

  // True once a read has found the input exhausted (always, with no input).
  bool Eof() const { return !input || input->Eof(); }
  bool IsAborted() const { return aborted; }
  // What the last parse could not read although it made its result, in a
  // phrase for a person ("input ends in element face after 17 of 20
  // instances"); empty when the input was read in full. Parse clears it.
  const std::string& Incomplete() const { return incomplete; }

  KAVtextBufferedOutput* output;
  KAVappliInterface* appli;
  // The parser's result; what it points to is the concrete parser's business.
  void* result;

protected:
  KAVlexer* GetLexer() const { return lexer; }
  void SetIncomplete(std::string what) { incomplete = std::move(what); }

  KAVlexer* lexer;             // set by the derived parser that owns it
  KAVbinBufferedInput* input;  // the bound byte input, or null

private:
  KAVtextBufferedOutput* ownOutput;
  bool aborted;
  std::string incomplete;
};
