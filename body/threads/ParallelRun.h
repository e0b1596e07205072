// Body reader - a run of fixed-width binary instances ahead of the read position, decoded in pieces on
// several threads.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "KAVbinBufferedInput.h"
#include "WorkerThreads.h"

// How a run is cut: into pieces of `pieceMinimum` input bytes at least, a
// few per thread so that threads that finish early take more, on
// `threads` threads (0: one per processor the process may run on).
struct RunShape {
  unsigned threads;
  std::size_t pieceMinimum;
};

// The threads a run of `bytes` input bytes is decoded on: none (0) when it
// is too short to give each of two threads a piece.
inline unsigned RunThreads(const RunShape& shape, std::uint64_t bytes) {
  const unsigned threads = shape.threads == 0 ? HardwareThreads() : shape.threads;
  if (threads < 2 || bytes / 2 < shape.pieceMinimum) return 0;
  return unsigned(std::min<std::uint64_t>(threads, bytes / shape.pieceMinimum));
}

// The input bytes of a round of a run whose instances stage their lists
// (ColumnStage): two pieces a thread of the least size, and no fewer than
// eight pieces nor 4 KiB (for pieces of a few bytes), so that the stages of
// a round hold about as much as its input and no more, whatever the length
// of the run.
inline std::uint64_t StagedRoundBytes(const RunShape& shape) {
  const unsigned threads = shape.threads == 0 ? HardwareThreads() : shape.threads;
  return std::max<std::uint64_t>(std::uint64_t(4) << 10,
                                 std::uint64_t(std::max(8u, 2 * threads)) * shape.pieceMinimum);
}

// The instances of each piece DecodeRun cuts a run of `count` instances of
// `width` bytes into on `threads` threads (the last piece may hold fewer):
// four pieces a thread at most, none below the least size.
inline std::int64_t RunPieceLength(const RunShape& shape, unsigned threads, std::size_t width,
                                   std::int64_t count) {
  const std::int64_t least = std::int64_t(std::max<std::size_t>(1, shape.pieceMinimum / width));
  const std::int64_t pieces = std::max<std::int64_t>(1, std::min<std::int64_t>(count / least, 4 * threads));
  return (count + pieces - 1) / pieces;
}

// Decodes `count` instances of `width` bytes each that begin at `start`
// in the input, which holds them all by its size, without moving the read
// position. `decode(data, first, n)` decodes the n instances from `first`
// on, whose bytes `data` holds, and returns how many it took: n, or fewer
// where one of them is not of the kind the run expects. Pieces are taken
// from the input's window where they lie in it, else read into a buffer of
// each thread's own a stretch at a time, so that the run costs about
// 100 KiB per thread beyond the window.
//
// A piece's stretches are given to `decode` in order, on one thread; piece
// p holds the instances from p * RunPieceLength(shape, RunThreads(shape,
// count * width), width, count) on.
//
// Returns the length of the run's leading stretch that was decoded and
// taken in full: every instance before it was given to `decode` exactly
// once and taken; those behind it may have been given too, but were not
// all taken, or could not be read. 0 when the run is not decoded on
// threads at all (see RunThreads).
template <typename Decode>
std::int64_t DecodeRun(const KAVbinBufferedInput& input, const RunShape& shape, std::uint64_t start,
                       std::size_t width, std::int64_t count, Decode decode) {
  if (count <= 0 || width == 0) return 0;
  const std::uint64_t bytes = std::uint64_t(count) * width;
  const unsigned threads = RunThreads(shape, bytes);
  if (threads == 0) return 0;
  const std::int64_t perPiece = RunPieceLength(shape, threads, width, count);
  const std::int64_t pieces = (count + perPiece - 1) / perPiece;
  // A stretch of whole instances read at once into a thread's buffer: below
  // the size from which the allocator maps a block of its own, whose
  // unmapping would stop every thread to flush its address translations.
  constexpr std::size_t kStretchBytes = std::size_t(96) << 10;
  const std::int64_t perStretch = std::int64_t(std::max<std::size_t>(1, kStretchBytes / width));

  std::atomic<std::int64_t> nextPiece{0};
  std::atomic<std::int64_t> firstUntaken{count};
  const auto stopAt = [&](std::int64_t at) {
    std::int64_t seen = firstUntaken.load();
    while (at < seen && !firstUntaken.compare_exchange_weak(seen, at)) {
    }
  };
  // What the threads wrote and the caller does not take is written over by
  // the sequential reads, so a run that cannot set up its threads is simply
  // not taken.
  try {
    RunOnThreads(threads, [&] {
      char* buffer = nullptr;
      for (;;) {
        const std::int64_t piece = nextPiece.fetch_add(1);
        const std::int64_t first = piece * perPiece;
        // Pieces behind a known stop are of no use.
        if (piece >= pieces || first >= firstUntaken.load()) break;
        const std::int64_t last = std::min(count, first + perPiece);
        for (std::int64_t at = first; at < last;) {
          const std::int64_t n = std::min(perStretch, last - at);
          const std::size_t size = std::size_t(n) * width;
          const std::uint64_t offset = start + std::uint64_t(at) * width;
          const char* data = input.WindowAt(offset, size);
          if (!data) {
            if (!buffer) buffer = static_cast<char*>(std::malloc(std::size_t(perStretch) * width));
            if (!buffer || input.ReadAt(offset, buffer, size) != size) {
              stopAt(at);
              break;
            }
            data = buffer;
          }
          const std::int64_t taken = decode(data, at, n);
          if (taken < n) {
            stopAt(at + taken);
            break;
          }
          at += n;
        }
      }
      std::free(buffer);
    });
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return firstUntaken.load();
}
