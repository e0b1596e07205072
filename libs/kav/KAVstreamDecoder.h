// Parser framework - the decoder of a compressed input, chosen by the bytes the input starts with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// Turns a compressed stream into the bytes it holds, piece by piece, as the
// compressed bytes come in. Several compressed streams one after another
// (gzip members, zstd frames) decode as the concatenation of their bytes.
class KAVstreamDecoder {
public:
  // The bytes that tell a compressed stream: a gzip member starts with
  // 1f 8b, a zstd frame with 28 b5 2f fd.
  static constexpr std::size_t kMagicBytes = 4;
  // The decoder for a stream that starts with `bytes` (n of them, at most
  // kMagicBytes needed); null for a stream that is not compressed.
  // Throws std::bad_alloc when the decoder cannot be made.
  static std::unique_ptr<KAVstreamDecoder> ForStart(const unsigned char* bytes, std::size_t n);

  enum class Step {
    Going,    // all input taken or all room filled: give more of the one that ran out
    Damaged,  // the compressed bytes are not valid: Problem() says how
    NoMemory  // the decoder's own working memory could not be had
  };

  virtual ~KAVstreamDecoder();
  // Decodes from [in, in + inSize) into [out, out + outSize), moving both
  // forward past what it took and what it wrote.
  virtual Step Decode(const unsigned char*& in, std::size_t& inSize, unsigned char*& out,
                      std::size_t& outSize) = 0;
  // Whether the bytes decoded so far end a whole stream, so that the input
  // may end here; false inside one, where an end of input cuts it short.
  virtual bool AtEnd() const = 0;
  // How the compressed bytes are wrong, once Decode gave Damaged.
  virtual std::string Problem() const = 0;
  // The format's name, for messages: "gzip", "zstd".
  virtual const char* Name() const = 0;
  // Asks the decoder to write straight into one block of `size` bytes that
  // holds all the input declares (DeclaredSize): every later Decode then
  // gets the block's first unwritten byte and the rest of it as its room.
  // False, and nothing changes, when the decoder cannot.
  virtual bool WriteInPlace(unsigned char* block, std::size_t size);
  // How many bytes the whole input holds when it says so itself, given all
  // of it; 0 when it does not, or cannot be trusted to. A length given is
  // checked as the input is decoded, so that a wrong one is damage.
  virtual std::uint64_t DeclaredSize(const unsigned char* all, std::size_t n) const;
  // How many bytes the input's first compressed stream says it holds, from
  // its first `n` bytes; 0 when they do not say (yet). Where the input is
  // one such stream, as most are, it is what DeclaredSize will give.
  virtual std::uint64_t LeadingSize(const unsigned char* start, std::size_t n) const;
};
