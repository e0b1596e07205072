// Body reader - ASCII lines in the input's window, cut at line ends into pieces that threads decode at once.
#include "threads/AsciiPieces.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "threads/PieceCrew.h"
#include "header/IsSpace.h"

namespace {

// The line feeds of [begin, end), eight bytes at a time: each byte that
// equals '\n' becomes a 1 in its byte of a running sum, which is added up
// before any byte of it can overflow.
std::int32_t LineFeeds(const char* begin, const char* end) {
  constexpr std::uint64_t kFeeds = 0x0A0A0A0A0A0A0A0Aull;
  constexpr std::uint64_t kLow = 0x7F7F7F7F7F7F7F7Full;
  constexpr std::uint64_t kEvenBytes = 0x00FF00FF00FF00FFull;
  constexpr std::uint64_t kOnes16 = 0x0001000100010001ull;
  std::int64_t count = 0;
  const char* p = begin;
  while (end - p >= 8) {
    std::uint64_t sums = 0;
    for (int words = 0; words < 255 && end - p >= 8; ++words, p += 8) {
      std::uint64_t bytes;
      std::memcpy(&bytes, p, sizeof bytes);
      const std::uint64_t x = bytes ^ kFeeds;
      // The top bit of each byte of x that is zero, and of no other.
      sums += ~(((x & kLow) + kLow) | x | kLow) >> 7;
    }
    // Pairs of bytes into 16-bit sums, then those added in the top 16 bits.
    const std::uint64_t pairs = (sums & kEvenBytes) + ((sums >> 8) & kEvenBytes);
    count += std::int64_t((pairs * kOnes16) >> 48);
  }
  for (; p < end; ++p) count += *p == '\n';
  return std::int32_t(std::min<std::int64_t>(count, INT32_MAX));
}

// Just behind the `n`th line feed of [begin, end), which holds that many.
const char* BehindLineFeed(const char* begin, const char* end, std::int32_t n) {
  const char* p = begin;
  for (std::int32_t i = 0; i < n; ++i)
    p = static_cast<const char*>(std::memchr(p, '\n', std::size_t(end - p))) + 1;
  return p;
}

}  // namespace

void AsciiPieces::Piece::Finish(std::int32_t instances, const AsciiWords& walk) {
  read = instances;
  after = walk;
  const char* p = walk.Position();
  while (p < end && IsSpace(*p)) ++p;
  whole = instances == lines && p == end;
}

bool AsciiPieces::Cut(const char* data, const char* end, std::int32_t instances, std::size_t minimum,
                      std::size_t most, PieceCrew& crew) {
  pieces.clear();
  // Whitespace before the first instance holds none: lines are counted from
  // its first word.
  const char* begin = data;
  while (begin < end && IsSpace(*begin)) ++begin;
  if (instances <= 0 || begin == end) return false;
  const void* lastFeed = memrchr(begin, '\n', std::size_t(end - begin));
  if (!lastFeed) return false;
  const char* const stop = static_cast<const char*>(lastFeed) + 1;
  const std::size_t bytes = std::size_t(stop - begin);
  const std::size_t count = std::min<std::size_t>(most, bytes / minimum);
  if (count < 2) return false;

  // About equal parts, each moved on to the line feed that ends it.
  const std::size_t part = bytes / count;
  const char* at = begin;
  for (std::size_t k = 1; k <= count && at < stop; ++k) {
    const char* cut = stop;
    if (k < count && begin + k * part > at) {
      const char* from = begin + k * part - 1;
      cut = static_cast<const char*>(std::memchr(from, '\n', std::size_t(stop - from))) + 1;
    }
    if (cut <= at) continue;
    Piece piece;
    piece.begin = at;
    piece.end = cut;
    pieces.push_back(piece);
    at = cut;
  }
  crew.Run(pieces.size(),
           [&](std::size_t k) { pieces[k].lines = LineFeeds(pieces[k].begin, pieces[k].end); });

  // The element's instances end in the piece where the lines reach them.
  std::int64_t total = 0;
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    Piece& piece = pieces[k];
    piece.first = std::int32_t(total);
    if (total + piece.lines >= instances) {
      piece.lines = std::int32_t(instances - total);
      piece.end = BehindLineFeed(piece.begin, piece.end, piece.lines);
      pieces.resize(k + 1);
      break;
    }
    total += piece.lines;
  }
  return true;
}

void AsciiPieces::Decode(PieceCrew& crew, const std::function<void(Piece&, std::size_t)>& decode,
                         const std::function<void()>& first) {
  crew.Run(
      pieces.size(), [&](std::size_t k) { decode(pieces[k], k); }, first);
}

bool AsciiPieces::Whole() const {
  return std::all_of(pieces.begin(), pieces.end(), [](const Piece& piece) { return piece.whole; });
}

std::size_t AsciiPieces::Agreeing() const {
  std::size_t k = 0;
  while (k < pieces.size() && pieces[k].whole) ++k;
  return std::min(k + 1, pieces.size());
}

std::int32_t AsciiPieces::Agreed(const Piece*& last) const {
  last = nullptr;
  std::int32_t instances = 0;
  const std::size_t agreeing = Agreeing();
  for (std::size_t k = 0; k < agreeing; ++k) {
    instances += pieces[k].read;
    if (pieces[k].read > 0) last = &pieces[k];
  }
  return instances;
}
