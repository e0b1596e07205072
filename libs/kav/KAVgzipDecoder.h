// Parser framework - the decoder of gzip input (zlib's inflate), one member after another.
#pragma once

#include <memory>

#include "KAVstreamDecoder.h"

// Decodes gzip members one after the other, as `gzip -dc` does; any bytes
// after a member other than the start of another member are damage.
class KAVgzipDecoder : public KAVstreamDecoder {
public:
  // Throws std::bad_alloc when zlib's state cannot be had. `afterMember`:
  // the bytes start behind a member decoded elsewhere, where the input may
  // end or another member begin.
  explicit KAVgzipDecoder(bool afterMember = false);
  ~KAVgzipDecoder() override;

  Step Decode(const unsigned char*& in, std::size_t& inSize, unsigned char*& out,
              std::size_t& outSize) override;
  bool AtEnd() const override { return betweenMembers; }
  std::string Problem() const override { return problem; }
  const char* Name() const override { return "gzip"; }

private:
  struct State;
  std::unique_ptr<State> state;
  bool betweenMembers = false;  // a member has ended and no other has begun
  std::string problem;
};
