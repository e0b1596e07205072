// Parser framework - the decoder of zstd input (libzstd), one frame after another.
#pragma once

#include "KAVstreamDecoder.h"

// Decodes zstd frames one after the other (skippable frames read as
// nothing), as `zstd -dc` does, with libzstd's default limit on the window
// a frame may ask for (128 MiB).
class KAVzstdDecoder : public KAVstreamDecoder {
public:
  // Throws std::bad_alloc when libzstd's state cannot be had.
  KAVzstdDecoder();
  ~KAVzstdDecoder() override;

  Step Decode(const unsigned char*& in, std::size_t& inSize, unsigned char*& out,
              std::size_t& outSize) override;
  bool AtEnd() const override { return frameEnded; }
  std::string Problem() const override { return problem; }
  const char* Name() const override { return "zstd"; }
  // The sum of the frames' content sizes when every frame gives its own.
  std::uint64_t DeclaredSize(const unsigned char* all, std::size_t n) const override;
  // The first frame's content size, once its header is at hand.
  std::uint64_t LeadingSize(const unsigned char* start, std::size_t n) const override;
  // Frames are then decoded into the block itself, not through libzstd's
  // own buffer.
  bool WriteInPlace(unsigned char* block, std::size_t size) override;

private:
  void* context;           // ZSTD_DCtx
  unsigned char* block = nullptr;  // the block written in place, or null
  std::size_t blockSize = 0;
  bool frameEnded = true;  // no frame begun, or the last one ended and was flushed
  std::string problem;
};
