// Parser framework - the decoder of zstd input (libzstd), one frame after another.
#include "KAVzstdDecoder.h"

#include <new>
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
    ZSTD_outBuffer target{out, outSize, 0};
    const std::size_t result = ZSTD_decompressStream(Context(context), &target, &source);
    in += source.pos;
    inSize -= source.pos;
    out += target.pos;
    outSize -= target.pos;
    if (ZSTD_isError(result)) {
      if (ZSTD_getErrorCode(result) == ZSTD_error_memory_allocation) return Step::NoMemory;
      problem = ZSTD_getErrorName(result);
      return Step::Damaged;
    }
    // 0: a frame is complete and all of it is out.
    frameEnded = result == 0;
    if (source.pos == 0 && target.pos == 0) break;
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
