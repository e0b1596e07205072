// PLY writer - the body of one element, from its columns to the bytes or lines of the chosen encoding,
// formatted on several threads in pieces and written in order.
#include "ElementBody.h"

#include <algorithm>
#include <memory>

#include "WorkerThreads.h"

namespace ostrel {
namespace writing {
namespace {

// About this many bytes of output a piece: large enough that handing pieces
// out costs nothing, small enough that a round of them stays in the caches.
constexpr std::uint64_t kPieceBytes = 1 << 18;

bool MachineIsBigEndian() { return __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__; }

// The most bytes instances [first, last) can take in the encoding: exact for
// binary, a bound for ASCII (every value at its longest, with a separator).
std::uint64_t BytesBound(const ElementView& element, bool ascii, std::uint64_t first, std::uint64_t last) {
  std::uint64_t bytes = 0;
  const std::uint64_t n = last - first;
  for (const ColumnView& column : element.columns) {
    const std::uint64_t width = ascii ? kValueText + 1 : ValueWidth(column.type);
    if (column.IsList()) {
      const std::uint64_t countWidth = ascii ? kValueText + 1 : ValueWidth(column.countType);
      std::uint64_t items = 0;
      if (column.offsets) {
        items = column.offsets[last] - column.offsets[first];
      } else {
        const unsigned char* unused;
        for (std::uint64_t i = first; i < last; ++i) items += column.Items(i, &unused);
      }
      bytes += n * countWidth + items * width;
    } else {
      bytes += n * width;
    }
  }
  return bytes;
}

// Values of width W a row apart: the scalar columns of an element without
// lists go out column by column.
template <std::size_t W>
void PutStrided(unsigned char* at, std::size_t stride, const unsigned char* from, std::size_t fromStride,
                std::uint64_t n, bool swap) {
  for (std::uint64_t i = 0; i < n; ++i, at += stride, from += fromStride) PutValueBytes(at, from, W, 1, swap);
}

// The element for instances [first, last), its gathered columns gathered
// into `gathered`. (Not into room of each thread's own: a thread_local
// with a destructor is registered with the heap, and glibc ends the
// process when that registration finds no memory.)
const ElementView& Gathered(const ElementView& element, std::uint64_t first, std::uint64_t last,
                            GatherRoom& gathered) {
  bool any = false;
  for (const ColumnView& column : element.columns) any = any || column.gather;
  if (!any) return element;
  ElementView& piece = gathered.piece;
  std::vector<std::vector<unsigned char>>& room = gathered.columns;
  piece = element;
  if (room.size() < element.columns.size()) room.resize(element.columns.size());
  for (std::size_t c = 0; c < element.columns.size(); ++c) {
    ColumnView& column = piece.columns[c];
    if (!column.gather) continue;
    room[c].resize(std::size_t(last - first) * ValueWidth(column.type));
    column.gather(column.owner, first, last - first, room[c].data());
    column.values = room[c].data();
    column.stride = 0;
    column.firstValue = first;
    column.gather = nullptr;
  }
  return piece;
}

unsigned char* PutBinary(const ElementView& whole, bool swap, std::uint64_t first, std::uint64_t last,
                         unsigned char* at, GatherRoom& gathered) {
  const ElementView& element = Gathered(whole, first, last, gathered);
  bool lists = false;
  std::size_t row = 0;
  for (const ColumnView& column : element.columns) {
    lists = lists || column.IsList();
    row += ValueWidth(column.type);
  }
  const std::uint64_t n = last - first;
  if (!lists) {
    std::size_t offset = 0;
    for (const ColumnView& column : element.columns) {
      const std::size_t width = ValueWidth(column.type);
      const unsigned char* from = column.Value(first);
      const std::size_t step = column.stride ? column.stride : width;
      switch (width) {
        case 1:
          PutStrided<1>(at + offset, row, from, step, n, swap);
          break;
        case 2:
          PutStrided<2>(at + offset, row, from, step, n, swap);
          break;
        case 4:
          PutStrided<4>(at + offset, row, from, step, n, swap);
          break;
        default:
          PutStrided<8>(at + offset, row, from, step, n, swap);
          break;
      }
      offset += width;
    }
    return at + row * n;
  }
  for (std::uint64_t i = first; i < last; ++i) {
    for (const ColumnView& column : element.columns) {
      const std::size_t width = ValueWidth(column.type);
      if (!column.IsList()) {
        at = PutValueBytes(at, column.Value(i), width, 1, swap);
        continue;
      }
      const unsigned char* from;
      const std::uint64_t items = column.Items(i, &from);
      unsigned char count[8];
      CountBytes(column.countType, items, count);
      at = PutValueBytes(at, count, ValueWidth(column.countType), 1, swap);
      at = PutValueBytes(at, from, width, items, swap);
    }
  }
  return at;
}

unsigned char* PutAscii(const ElementView& whole, std::uint64_t first, std::uint64_t last,
                        unsigned char* out, GatherRoom& gathered) {
  const ElementView& element = Gathered(whole, first, last, gathered);
  char* at = reinterpret_cast<char*>(out);
  for (std::uint64_t i = first; i < last; ++i) {
    char* const start = at;
    for (const ColumnView& column : element.columns) {
      const std::size_t width = ValueWidth(column.type);
      if (!column.IsList()) {
        at = PutValueText(at, column.type, column.Value(i));
        *at++ = ' ';
        continue;
      }
      const unsigned char* item;
      const std::uint64_t items = column.Items(i, &item);
      unsigned char count[8];
      CountBytes(column.countType, items, count);
      at = PutValueText(at, column.countType, count);
      *at++ = ' ';
      for (std::uint64_t k = 0; k < items; ++k, item += width) {
        at = PutValueText(at, column.type, item);
        *at++ = ' ';
      }
    }
    if (at != start) at[-1] = '\n';
  }
  return reinterpret_cast<unsigned char*>(at);
}

}  // namespace

bool WriteElementBody(const ElementView& element, BodyEncoding encoding, std::FILE* out, unsigned threads) {
  BodyRoom room;
  return WriteElementBody(element, encoding, out, threads, room);
}

bool WriteElementBody(const ElementView& element, BodyEncoding encoding, std::FILE* out, unsigned threads,
                      BodyRoom& room) {
  if (element.count == 0 || element.columns.empty()) return !std::ferror(out);
  const bool ascii = encoding == BODY_ASCII;
  const bool swap = !ascii && (encoding == BODY_BINARY_BIG_ENDIAN) != MachineIsBigEndian();

  // Pieces of a fixed number of instances, about kPieceBytes each as the
  // first instances go; a piece of longer lists is larger, never beyond
  // what its lists hold.
  const std::uint64_t sample = std::min<std::uint64_t>(element.count, 1024);
  const std::uint64_t sampleBytes = std::max<std::uint64_t>(1, BytesBound(element, ascii, 0, sample));
  const std::uint64_t perPiece = std::max<std::uint64_t>(1, kPieceBytes * sample / sampleBytes);
  const std::uint64_t pieces = (element.count + perPiece - 1) / perPiece;
  if (threads == 0) threads = HardwareThreads();
  const std::uint64_t round = std::min<std::uint64_t>(pieces, std::uint64_t(threads) * 4);

  // Each slot's room is kept from round to round and never cleared: a piece
  // writes every byte it hands over.
  std::vector<BodyRoom::Slot>& slots = room.slots;
  if (slots.size() < round) slots.resize(round);
  for (std::uint64_t start = 0; start < pieces; start += round) {
    const std::uint64_t inRound = std::min(round, pieces - start);
    ForEachPiece(inRound, threads, [&](std::size_t slot) {
      const std::uint64_t first = (start + slot) * perPiece;
      const std::uint64_t last = std::min(element.count, first + perPiece);
      BodyRoom::Slot& piece = slots[slot];
      const std::size_t bound = std::size_t(BytesBound(element, ascii, first, last));
      if (piece.size < bound) {
        piece.room.reset();
        piece.room.reset(new unsigned char[bound]);
        piece.size = bound;
      }
      unsigned char* end = ascii ? PutAscii(element, first, last, piece.room.get(), piece.gathered)
                                 : PutBinary(element, swap, first, last, piece.room.get(), piece.gathered);
      piece.used = std::size_t(end - piece.room.get());
    });
    for (std::uint64_t slot = 0; slot < inRound; ++slot)
      if (std::fwrite(slots[slot].room.get(), 1, slots[slot].used, out) != slots[slot].used) return false;
  }
  return !std::ferror(out);
}

BinaryLayout LayBinaryBody(const ElementView& element, unsigned threads) {
  BinaryLayout layout;
  if (element.count == 0 || element.columns.empty()) return layout;
  // Pieces of a fixed number of instances, about kPieceBytes each as the
  // first instances go; each piece's bytes are counted on the threads.
  const std::uint64_t sample = std::min<std::uint64_t>(element.count, 1024);
  const std::uint64_t sampleBytes = std::max<std::uint64_t>(1, BytesBound(element, false, 0, sample));
  layout.perPiece = std::max<std::uint64_t>(1, kPieceBytes * sample / sampleBytes);
  const std::uint64_t pieces = (element.count + layout.perPiece - 1) / layout.perPiece;
  layout.start.assign(pieces + 1, 0);
  ForEachPiece(pieces, threads, [&](std::size_t p) {
    const std::uint64_t first = p * layout.perPiece, last = std::min(element.count, first + layout.perPiece);
    layout.start[p + 1] = BytesBound(element, false, first, last);
  });
  for (std::uint64_t p = 0; p < pieces; ++p) layout.start[p + 1] += layout.start[p];
  return layout;
}

void PutBinaryBody(const ElementView& element, const BinaryLayout& layout, BodyEncoding encoding,
                   unsigned char* at, unsigned threads) {
  if (layout.start.empty()) return;
  const bool swap = (encoding == BODY_BINARY_BIG_ENDIAN) != MachineIsBigEndian();
  ForEachPiece(layout.start.size() - 1, threads, [&](std::size_t p) {
    const std::uint64_t first = p * layout.perPiece, last = std::min(element.count, first + layout.perPiece);
    GatherRoom gathered;
    PutBinary(element, swap, first, last, at + layout.start[p], gathered);
  });
}

}  // namespace writing
}  // namespace ostrel
