// Parser framework - the parser base: hooks the framework drives, the output stream and the result slot.
#pragma once

#include <cstdint>
#include <string>

#include "KAVappliInterface.h"
#include "KAVbinBufferedInput.h"
#include "KAVlexer.h"
#include "KAVtextBufferedOutput.h"
#include "entry_ref.h"

// What Parse gives when the framework itself failed, not a hook: the input
// could not be read or rewound, or memory ran out. It lies outside every
// status a hook gives, so that no failure reads as a hook's answer (such as
// "not accepted"); Failure() says why.
enum : std::int32_t { KAV_PARSE_FAILED = INT32_MIN };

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
  // and ParseFile, after which a streamed input is waited for to its end;
  // Finish in every case. Returns the last hook's status, or
  // KAV_PARSE_FAILED when a read or seek of the input failed (the rewind
  // included), a streamed input could not be kept whole for want of memory,
  // or a hook ran out of memory (std::bad_alloc). Only Finish
  // runs after the hook that met a failure, which outweighs every status:
  // Failure() then gives the reason, Incomplete() is empty, and the result
  // is not to be used (what a hook left there is still the parser's).
  virtual std::int32_t Parse();
  // Releases the bound input.
  virtual void Terminate();
  // Records a request to stop; IsAborted() reports it.
  virtual void Abort();

  // True once a read has found the input exhausted (always, with no input).
  bool Eof() const { return !input || input->Eof(); }
  bool IsAborted() const { return aborted; }
  // Why the framework failed: the bound input's IoError() (EIO when a lexer
  // without a byte input could not rewind), or ENOMEM when a hook ran out of
  // memory; 0 when nothing failed.
  // Also tells of a failed read while a caller runs a hook itself, as a host
  // does with Identify, so that a failure is not taken for a refusal.
  int Failure() const { return failure ? failure : input ? input->IoError() : 0; }
  // Up to `most` bytes from the bound input's first byte, as the parser
  // read them (a compressed input decoded, a pipe from memory); fewer when
  // the input holds fewer, none when none is bound.
  std::string InputStart(std::size_t most) const;
  // Why the bound input, a compressed one, ended before its proper end (see
  // KAVbinBufferedInput::Damage); empty when it did not.
  std::string InputDamage() const { return input ? input->Damage() : std::string(); }
  // What the last parse could not read although it made its result, in a
  // phrase for a person ("input ends in element face after 17 of 20
  // instances"); empty when the input was read in full. Parse clears it.
  const std::string& Incomplete() const { return incomplete; }
  // How many threads the parser may use on an input: 0 (the default) leaves
  // it to the parser, which chooses (the PLY reader: by the input's size,
  // at most one per processor the process may run on); 1 keeps all the work on the thread that calls the hooks. A setting
  // of the host's, kept for every later parse; parsers that start no
  // threads pass it by.
  void SetThreads(unsigned count) { threads = count; }
  unsigned Threads() const { return threads; }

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
  int failure;  // the failure of the last Parse that the input does not hold
  std::string incomplete;
  unsigned threads = 0;  // see SetThreads
};
