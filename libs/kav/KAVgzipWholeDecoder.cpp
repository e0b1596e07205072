// Parser framework - gzip members held whole in memory, decoded at once (libdeflate) into a stream's store.
#include "KAVgzipWholeDecoder.h"

#include <algorithm>
#include <cstdint>
#include <libdeflate.h>

namespace {
// The smallest gzip member: a 10-byte header, an empty deflate block and the
// 8-byte trailer.
constexpr std::size_t kSmallestMember = 18;
// Deflate expands its input at most 1032 times over; room beyond that for a
// member is never needed.
constexpr std::uint64_t kMostExpansion = 1032;
constexpr std::size_t kLeastRoom = std::size_t(64) << 10;

std::uint32_t LittleEndian32(const unsigned char* bytes) {
  return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
         std::uint32_t(bytes[3]) << 24;
}
}  // namespace

std::size_t KAVgzipWholeDecoder::DecodeMembers(const unsigned char* in, std::size_t n,
                                               KAVstreamStore& store) {
  libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
  if (!decompressor) return 0;
  std::size_t done = 0;
  while (n - done >= kSmallestMember && in[done] == 0x1f && in[done + 1] == 0x8b && !store.Cancelled()) {
    const std::size_t left = n - done;
    const std::uint64_t most = std::uint64_t(left) * kMostExpansion + kLeastRoom;
    // A file of one member says in its last four bytes how long it is
    // decoded (modulo 2^32); the later members of several are guessed.
    std::uint64_t room = done == 0 ? LittleEndian32(in + n - 4) : std::uint64_t(left) * 4;
    room = std::min<std::uint64_t>(std::max<std::uint64_t>(room, kLeastRoom), most);
    bool decoded = false;
    for (;;) {
      if (room > SIZE_MAX / 2) break;
      std::size_t got = 0;
      char* out = store.Room(std::size_t(room), std::size_t(room), got);
      if (!out) break;
      std::size_t taken = 0, written = 0;
      const libdeflate_result result =
          libdeflate_gzip_decompress_ex(decompressor, in + done, left, out, got, &taken, &written);
      if (result == LIBDEFLATE_SUCCESS) {
        store.Commit(written);
        done += taken;
        decoded = true;
        break;
      }
      if (result != LIBDEFLATE_INSUFFICIENT_SPACE || room >= most) break;
      room = std::min(room * 2, most);
    }
    if (!decoded) break;
  }
  libdeflate_free_decompressor(decompressor);
  return done;
}
