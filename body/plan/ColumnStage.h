// Body reader - list items a thread decodes for the document's columns, held until the instances are agreed on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A list column grows by appending one instance after the other, so a thread
// that decodes a piece of instances cannot add them to it: it decodes each
// instance's list items here instead (ColumnFill::AsciiInstance with a
// stage), and once the instances before the piece are known the calling
// thread appends those agreed on (ColumnFill::TakeStage). One stage per
// piece; its memory is kept from one round to the next. Each stage and each
// of its lists has its cache lines to itself: the stages of a round, and
// their lists, lie side by side, and every instance a thread stages moves
// the ends of its own.
class alignas(64) ColumnStage {
public:
  // Empties the stage, keeping its memory.
  void Clear() {
    for (List& list : lists) {
      list.counts.clear();
      list.items.clear();
      list.kept = 0;
    }
    held = 0;
  }
  // The instances held in full, the piece's first ones.
  std::size_t Held() const { return held; }

private:
  friend class ColumnFill;
  // One list column of the element's own: each instance's item count, and
  // all their items one after the other in the column's item type.
  struct alignas(64) List {
    std::vector<std::uint32_t> counts;
    std::vector<unsigned char> items;
    std::size_t kept = 0;  // the bytes of the held instances' items
  };
  std::vector<List> lists;  // in the order of ColumnFill's list slots
  std::size_t held = 0;
};
