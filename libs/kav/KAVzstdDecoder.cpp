// Parser framework - the decoder of zstd input (libzstd), one frame after another.
#include "KAVzstdDecoder.h"

#include <new>
// ZSTD_d_stableOutBuffer, which libzstd has had since 1.4.5, is declared
// among its experimental parameters.
#define ZSTD_STATIC_LINKING_ONLY
#include <zstd.h>
#include <zstd_errors.h>

namespace {
ZSTD_DCtx* Context(void* context) { return static_cast<ZSTD_DCtx*>(context); }
}  // namespace

KAVzstdDecoder::KAVzstdDecoder() : context(ZSTD_createDCtx()) {
  if (!context) throw std::bad_alloc();
}

KAVzstdDecoder::~KAVzstdDecoder() { ZSTD_freeDCtx(Context(context)); }

KAVstreamDecoder::Step KAVzstdDecoder::Decode(const unsigned char*& in, std::size_t& inSize,
                                              unsigned char*& out, std::size_t& outSize) {
  while (outSize > 0 && (inSize > 0 || !frameEnded)) {
    ZSTD_inBuffer source{in, inSize, 0};
    // Written in place, the block is the one output libzstd sees, with what
    // it has written so far.
    const std::size_t written = block ? std::size_t(out - block) : 0;
    ZSTD_outBuffer target =
        block ? ZSTD_outBuffer{block, blockSize, written} : ZSTD_outBuffer{out, outSize, 0};
    const std::size_t result = ZSTD_decompressStream(Context(context), &target, &source);
    const std::size_t produced = target.pos - (block ? written : 0);
    in += source.pos;
    inSize -= source.pos;
    out += produced;
    outSize -= produced;
    if (ZSTD_isError(result)) {
      if (ZSTD_getErrorCode(result) == ZSTD_error_memory_allocation) return Step::NoMemory;
      problem = ZSTD_getErrorName(result);
      return Step::Damaged;
    }
    // 0: a frame is complete and all of it is out.
    frameEnded = result == 0;
    if (source.pos == 0 && produced == 0) break;
  }
  return Step::Going;
}

std::uint64_t KAVzstdDecoder::DeclaredSize(const unsigned char* all, std::size_t n) const {
  std::uint64_t total = 0;
  while (n > 0) {
    const unsigned long long content = ZSTD_getFrameContentSize(all, n);
    const std::size_t frame = ZSTD_findFrameCompressedSize(all, n);
    if (content == ZSTD_CONTENTSIZE_UNKNOWN || content == ZSTD_CONTENTSIZE_ERROR || ZSTD_isError(frame) ||
        frame == 0 || content > UINT64_MAX - total)
      return 0;
    total += content;
    all += frame;
    n -= frame;
  }
  return total;
}

std::uint64_t KAVzstdDecoder::LeadingSize(const unsigned char* start, std::size_t n) const {
  const unsigned long long content = ZSTD_getFrameContentSize(start, n);
  return content == ZSTD_CONTENTSIZE_UNKNOWN || content == ZSTD_CONTENTSIZE_ERROR ? 0 : content;
}

bool KAVzstdDecoder::WriteInPlace(unsigned char* whole, std::size_t size) {
  if (ZSTD_isError(ZSTD_DCtx_setParameter(Context(context), ZSTD_d_stableOutBuffer, 1))) return false;
  block = whole;
  blockSize = size;
  return true;
}
