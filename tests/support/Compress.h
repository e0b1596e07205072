// Tests - gzip and zstd streams made in memory, whole or in several members and frames.
#pragma once

#include <string>
#include <zstd.h>

#include <zlib.h>

// The bytes as one gzip member, at zlib's level `level`.
inline std::string Gzip(const std::string& bytes, int level = 6) {
  z_stream z{};
  if (deflateInit2(&z, level, Z_DEFLATED, 16 + 15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
  std::string out(deflateBound(&z, uLong(bytes.size())) + 64, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = uInt(bytes.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = uInt(out.size());
  const int result = deflate(&z, Z_FINISH);
  out.resize(result == Z_STREAM_END ? z.total_out : 0);
  deflateEnd(&z);
  return out;
}

// The bytes as one zstd frame; `declared`: the frame says how long its
// content is, as `zstd FILE` writes it (a pipe's frame does not).
inline std::string Zstd(const std::string& bytes, bool declared = true) {
  ZSTD_CCtx* context = ZSTD_createCCtx();
  ZSTD_CCtx_setParameter(context, ZSTD_c_contentSizeFlag, declared ? 1 : 0);
  // With its check, as the zstd command writes it.
  ZSTD_CCtx_setParameter(context, ZSTD_c_checksumFlag, 1);
  std::string out(ZSTD_compressBound(bytes.size()), '\0');
  ZSTD_inBuffer in{bytes.data(), bytes.size(), 0};
  ZSTD_outBuffer target{out.data(), out.size(), 0};
  // Streaming with an unknown source size leaves the size out of the frame.
  if (declared) ZSTD_CCtx_setPledgedSrcSize(context, bytes.size());
  const std::size_t left = ZSTD_compressStream2(context, &target, &in, ZSTD_e_end);
  out.resize(ZSTD_isError(left) || left != 0 ? 0 : target.pos);
  ZSTD_freeCCtx(context);
  return out;
}
