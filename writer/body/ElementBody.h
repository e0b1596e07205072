// PLY writer - the body of one element, from its columns to the bytes or lines of the chosen encoding,
// formatted on several threads in pieces and written in order.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "PlyValueBytes.h"

namespace ostrel {
namespace writing {

// One property's values as the writer takes them, in this machine's byte
// order and in the property's own type.
struct ColumnView {
  ValueType type = VALUE_FLOAT;       // a scalar's type, or a list's item type
  ValueType countType = VALUE_TYPES;  // a list's count type; VALUE_TYPES for a scalar
  // A scalar's values, value i at values + i * stride (stride 0: the
  // type's width); or a list's items back to back, when `offsets` is set.
  const unsigned char* values = nullptr;
  std::size_t stride = 0;
  // A list's count + 1 offsets into its items: instance i holds the items
  // offsets[i] to offsets[i + 1].
  const std::uint64_t* offsets = nullptr;
  // Or, for a list stored instance by instance: the number of instance i's
  // items, and their address in *first.
  const void* owner = nullptr;
  std::uint64_t (*itemsOf)(const void* owner, std::uint64_t i, const unsigned char** first) = nullptr;

  bool IsList() const { return countType != VALUE_TYPES; }
  // Instance i's items: how many, and where.
  std::uint64_t Items(std::uint64_t i, const unsigned char** first) const {
    if (offsets) {
      *first = values + offsets[i] * ValueWidth(type);
      return offsets[i + 1] - offsets[i];
    }
    return itemsOf(owner, i, first);
  }
  // Or, for scalars not stored as such (a view of the scene's arrays):
  // values first to first + n - 1, each of its type's width, put at `out`.
  void (*gather)(const void* owner, std::uint64_t first, std::uint64_t n, unsigned char* out) = nullptr;
  // The instance `values` starts at (a piece's gathered values start at its first).
  std::uint64_t firstValue = 0;

  const unsigned char* Value(std::uint64_t i) const {
    return values + (i - firstValue) * (stride ? stride : ValueWidth(type));
  }
};

struct ElementView {
  std::uint64_t count = 0;  // instances written
  std::vector<ColumnView> columns;
};

enum BodyEncoding : std::int32_t {
  BODY_ASCII,
  BODY_BINARY_LITTLE_ENDIAN,
  BODY_BINARY_BIG_ENDIAN,
};

// Room for the pieces a round of formatting makes, kept from element to
// element so that writing a file touches fresh memory only once.
// Where a piece gathers the columns it cannot read in place (those that
// view the scene's arrays), kept from piece to piece by whoever owns it.
struct GatherRoom {
  ElementView piece;
  std::vector<std::vector<unsigned char>> columns;
};

class BodyRoom {
public:
  struct Slot {
    std::unique_ptr<unsigned char[]> room;
    std::size_t size = 0, used = 0;
    GatherRoom gathered;
  };
  std::vector<Slot> slots;
};

// Writes the element's `count` instances to `out`: in ASCII one line per
// instance, its values separated by single spaces (an instance of no values
// writes nothing); in binary each value at its type's width in the byte
// order. The work is shared among `threads` threads (0: every processor the
// process may run on); the bytes do not depend on how many. False when the
// stream reports a write error. Throws std::bad_alloc when there is no
// memory for the pieces.
bool WriteElementBody(const ElementView& element, BodyEncoding encoding, std::FILE* out,
                      unsigned threads = 0);
bool WriteElementBody(const ElementView& element, BodyEncoding encoding, std::FILE* out, unsigned threads,
                      BodyRoom& room);

// Where the pieces of an element's binary body go: piece p holds instances
// p * perPiece on, and its bytes start start[p] bytes into the body, which
// takes Bytes() in all.
struct BinaryLayout {
  std::uint64_t perPiece = 1;
  std::vector<std::uint64_t> start;
  std::uint64_t Bytes() const { return start.empty() ? 0 : start.back(); }
};
// The layout of the element's binary body, its pieces counted on `threads`
// threads (0: all).
BinaryLayout LayBinaryBody(const ElementView& element, unsigned threads = 0);
// Writes the element's binary body, laid out so, at `at`, in the byte order
// of the binary `encoding`, on `threads` threads (0: all).
void PutBinaryBody(const ElementView& element, const BinaryLayout& layout, BodyEncoding encoding,
                   unsigned char* at, unsigned threads = 0);

}  // namespace writing
}  // namespace ostrel
