// Parser framework - the decoder of gzip input (zlib's inflate), one member after another.
#include "KAVgzipDecoder.h"

#include <algorithm>
#include <climits>
#include <new>

#include <zlib.h>

struct KAVgzipDecoder::State {
  z_stream z{};
};

namespace {
// Window bits for a gzip wrapper (16) around the largest window (15).
constexpr int kGzipWindow = 16 + 15;
// zlib counts in unsigned int.
constexpr std::size_t kMostPerCall = UINT_MAX;
}  // namespace

KAVgzipDecoder::KAVgzipDecoder(bool afterMember) : state(new State), betweenMembers(afterMember) {
  if (inflateInit2(&state->z, kGzipWindow) != Z_OK) throw std::bad_alloc();
}

KAVgzipDecoder::~KAVgzipDecoder() { inflateEnd(&state->z); }

KAVstreamDecoder::Step KAVgzipDecoder::Decode(const unsigned char*& in, std::size_t& inSize,
                                              unsigned char*& out, std::size_t& outSize) {
  z_stream& z = state->z;
  while (inSize > 0 && outSize > 0) {
    if (betweenMembers) {
      // Another member, or damage; one byte alone cannot tell yet.
      if (in[0] != 0x1f || (inSize >= 2 && in[1] != 0x8b)) {
        problem = "bytes after the gzip data that are not gzip data";
        return Step::Damaged;
      }
      if (inSize < 2) return Step::Going;
      if (inflateReset(&z) != Z_OK) return Step::NoMemory;
      betweenMembers = false;
    }
    z.next_in = const_cast<unsigned char*>(in);
    z.avail_in = unsigned(std::min(inSize, kMostPerCall));
    z.next_out = out;
    z.avail_out = unsigned(std::min(outSize, kMostPerCall));
    const unsigned inBefore = z.avail_in, outBefore = z.avail_out;
    const int result = inflate(&z, Z_NO_FLUSH);
    in += inBefore - z.avail_in;
    inSize -= inBefore - z.avail_in;
    out += outBefore - z.avail_out;
    outSize -= outBefore - z.avail_out;
    switch (result) {
      case Z_OK:
        break;
      case Z_STREAM_END:
        betweenMembers = true;
        break;
      case Z_BUF_ERROR:  // no progress possible with what was given
        return Step::Going;
      case Z_MEM_ERROR:
        return Step::NoMemory;
      default:
        problem = z.msg ? z.msg : "invalid gzip data";
        return Step::Damaged;
    }
  }
  return Step::Going;
}
