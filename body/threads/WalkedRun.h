// Body reader - a run of binary instances of varying width ahead of the read position: their bounds found by
// a scan of their counts, then decoded in pieces on several threads.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "KAVbinBufferedInput.h"
#include "threads/ParallelRun.h"
#include "inplace/WalkInstance.h"

// What walking one instance found: how the walk ended, the instance's
// length (see walked::WalkInstance), and the room it takes in the scene's
// storage (for a face, its bytes in the face store).
struct WalkedInstance {
  walked::Walk walk;
  std::size_t used;
  std::uint64_t room;
};

// A run of up to `count` instances from `start` in the input, which none of
// its members moves. Scan finds where the run's pieces begin, walking every
// instance's counts front to back and keeping only each piece's start, so
// that what it holds is bounded by the number of pieces, not of instances.
// Decode then decodes the pieces on several threads. Bytes are taken from
// the input's window where they lie in it, else read into buffers of
// 96 KiB, one per thread; an instance longer than that ends the run.
class WalkedRun {
public:
  // `bytes`: the run's instances end within that many bytes of `start`.
  WalkedRun(const KAVbinBufferedInput& source, const RunShape& runShape, std::uint64_t start,
            std::int64_t count, std::uint64_t bytes = UINT64_MAX)
      : input(source), shape(runShape), runStart(start), limit(count), byteLimit(bytes) {}

  // Walks the run with `scan(data, available)`, which returns what the
  // instance at `data` is (Whole with its length and room, Short when
  // `available` bytes cannot hold it, Long for one the run must not take),
  // up to the first instance that is not Whole in bytes the input holds.
  // Returns whether the instances found are enough to decode on threads
  // (see RunThreads); false too when the heap cannot supply the buffer.
  template <typename ScanOne>
  bool Scan(ScanOne scan);
  // The instances Scan found, and the room they take in all.
  std::int64_t Instances() const { return instances; }
  std::uint64_t Room() const { return room; }

  // What decoding took: the run's leading instances decoded and taken in
  // full, their bytes of input and of room, and what `decode` added up.
  struct Taken {
    std::int64_t instances = 0;
    std::uint64_t bytes = 0;
    std::uint64_t room = 0;
    std::uint64_t sum = 0;
  };
  // Decodes the instances Scan found, piece by piece on several threads,
  // with `decode(data, available, index, roomAt, roomLeft, sum, piece)`: it walks
  // instance `index` of the run at `data` as Scan's `scan` does, and when it
  // is Whole and needs no more than `roomLeft` of room, writes it at room
  // offset `roomAt` and may add to `sum`; otherwise it writes nothing.
  // `piece` is the index of the piece the instance is in: a piece's
  // instances are given to `decode` in order, on one thread. An
  // instance found other than Scan found it, or bytes that cannot be read,
  // end what is taken; so does a failure to set up the threads (nothing
  // taken).
  template <typename Decode>
  Taken DecodePieces(Decode decode);
  // The pieces Scan cut the run into (the same before and after decoding),
  // and the instances and input bytes of piece p.
  std::size_t Pieces() const { return pieces.size(); }
  std::int64_t InstancesOf(std::size_t p) const {
    return (p + 1 < pieces.size() ? pieces[p + 1].first : instances) - pieces[p].first;
  }
  std::uint64_t BytesOf(std::size_t p) const {
    return (p + 1 < pieces.size() ? pieces[p + 1].offset : end) - pieces[p].offset;
  }
  // After DecodePieces, the instances taken of piece p: those of the
  // leading pieces, which add up to what it took.
  std::int64_t TakenOf(std::size_t p) const { return p < takenPieces ? pieces[p].taken.instances : 0; }

private:
  static constexpr std::size_t kStretchBytes = std::size_t(96) << 10;

  // Where a piece begins, and what decoding it took.
  struct Piece {
    std::uint64_t offset;  // input offset of its first instance
    std::int64_t first;    // its first instance's index in the run
    std::uint64_t room;    // the room of the instances before it
    Taken taken;
  };

  // The bytes [offset, offset + n) of the input: where they lie in its
  // window, else read into `buffer`; null when they cannot all be read.
  const char* BytesAt(std::uint64_t offset, std::size_t n, char* buffer) const {
    if (const char* data = input.WindowAt(offset, n)) return data;
    return input.ReadAt(offset, buffer, n) == n ? buffer : nullptr;
  }

  const KAVbinBufferedInput& input;
  const RunShape shape;
  const std::uint64_t runStart;
  const std::int64_t limit;
  const std::uint64_t byteLimit;
  unsigned threads = 0;
  std::size_t takenPieces = 0;  // the pieces DecodePieces took of
  std::vector<Piece> pieces;
  std::int64_t instances = 0;
  std::uint64_t end = 0;  // input offset behind the last instance found
  std::uint64_t room = 0;
};

template <typename ScanOne>
bool WalkedRun::Scan(ScanOne scan) {
  const std::uint64_t inputEnd = input.Size();
  if (limit <= 0 || runStart >= inputEnd) return false;
  const std::uint64_t span = std::min(inputEnd - runStart, byteLimit);
  threads = RunThreads(shape, span);
  if (threads == 0) return false;
  // A few pieces a thread, none below the least size: their number stays
  // below the bytes the input has left over that size.
  const std::uint64_t pieceBytes =
      std::max<std::uint64_t>(shape.pieceMinimum, span / (4 * std::uint64_t(threads)));
  try {
    std::vector<char> buffer(kStretchBytes);
    pieces.reserve(std::size_t(span / pieceBytes + 1));
    pieces.push_back(Piece{runStart, 0, 0, {}});
    const char* data = nullptr;
    std::size_t available = 0;
    std::uint64_t at = runStart;
    while (instances < limit) {
      WalkedInstance found{walked::Walk::Short, 1, 0};
      if (available > 0) found = scan(data, available);
      if (found.walk == walked::Walk::Short) {
        // The next stretch from this instance on.
        const std::size_t n = std::size_t(std::min<std::uint64_t>(kStretchBytes, inputEnd - at));
        if (found.used > n || !(data = BytesAt(at, n, buffer.data()))) break;
        available = n;
        found = scan(data, available);
      }
      if (found.walk != walked::Walk::Whole || at + found.used - runStart > byteLimit) break;
      data += found.used;
      available -= found.used;
      at += found.used;
      room += found.room;
      ++instances;
      if (at - pieces.back().offset >= pieceBytes && instances < limit)
        pieces.push_back(Piece{at, instances, room, {}});
    }
    end = at;
  } catch (const std::bad_alloc&) {
    return false;
  }
  // A last piece with no instance, where the scan stopped right at a cut.
  if (pieces.back().first == instances) pieces.pop_back();
  return !pieces.empty() && RunThreads(shape, end - runStart) != 0;
}

template <typename Decode>
WalkedRun::Taken WalkedRun::DecodePieces(Decode decode) {
  const std::int64_t count = std::int64_t(pieces.size());
  std::atomic<std::int64_t> nextPiece{0};
  std::atomic<std::int64_t> firstShort{count};  // the first piece not taken in full
  const auto decodePiece = [&](std::int64_t p, char* buffer) {
    Piece& piece = pieces[std::size_t(p)];
    const bool last = p + 1 == count;
    const std::int64_t stop = last ? instances : pieces[std::size_t(p) + 1].first;
    const std::uint64_t pieceEnd = last ? end : pieces[std::size_t(p) + 1].offset;
    const std::uint64_t roomEnd = last ? room : pieces[std::size_t(p) + 1].room;
    std::uint64_t at = piece.offset, roomAt = piece.room, sum = 0;
    std::int64_t index = piece.first;
    const char* data = nullptr;
    std::size_t available = 0;
    for (; index < stop; ++index) {
      WalkedInstance found{walked::Walk::Short, 1, 0};
      if (available > 0)
        found = decode(data, available, index, roomAt, roomEnd - roomAt, sum, std::size_t(p));
      if (found.walk == walked::Walk::Short) {
        const std::size_t n = std::size_t(std::min<std::uint64_t>(kStretchBytes, pieceEnd - at));
        if (found.used > n || !(data = BytesAt(at, n, buffer))) break;
        available = n;
        found = decode(data, available, index, roomAt, roomEnd - roomAt, sum, std::size_t(p));
      }
      if (found.walk != walked::Walk::Whole) break;
      data += found.used;
      available -= found.used;
      at += found.used;
      roomAt += found.room;
    }
    piece.taken = Taken{index - piece.first, at - piece.offset, roomAt - piece.room, sum};
    if (index < stop) {
      std::int64_t seen = firstShort.load();
      while (p < seen && !firstShort.compare_exchange_weak(seen, p)) {
      }
    }
  };
  // What the threads wrote and is not taken is written over by the reads
  // that follow, so a run that cannot set up its threads is not taken.
  try {
    RunOnThreads(unsigned(std::min<std::int64_t>(threads, count)), [&] {
      std::vector<char> buffer(kStretchBytes);
      for (;;) {
        const std::int64_t p = nextPiece.fetch_add(1);
        // Pieces behind one not taken in full are of no use.
        if (p >= count || p > firstShort.load()) break;
        decodePiece(p, buffer.data());
      }
    });
  } catch (const std::bad_alloc&) {
    return Taken{};
  }
  // The leading pieces taken in full, and the part taken of the next.
  Taken taken;
  takenPieces = std::size_t(std::min(count, firstShort.load() + 1));
  for (std::int64_t p = 0; p < count && p <= firstShort.load(); ++p) {
    const Taken& part = pieces[std::size_t(p)].taken;
    taken.instances += part.instances;
    taken.bytes += part.bytes;
    taken.room += part.room;
    taken.sum += part.sum;
  }
  return taken;
}
