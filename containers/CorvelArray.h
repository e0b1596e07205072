// Containers - a growable array of plain values in raw heap storage.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "HugePages.h"

// Holds `count` items in `alloc` slots of malloc'ed storage. Items are copied
// bytewise and never constructed or destroyed, so T must be a plain value.
// Invariant between operations: 0 <= count <= alloc, and `items` holds
// `alloc` slots whenever it is not null.
template <typename T>
class CorvelArray {
  static_assert(std::is_trivially_copyable<T>::value, "CorvelArray copies its items bytewise");

public:
  T* items;
  std::int32_t count;
  std::int32_t grow;   // slots added each time the array is full
  std::int32_t alloc;

  CorvelArray(std::int32_t slots, std::int32_t growth) : items(nullptr), count(0), grow(0), alloc(0) {
    SetAlloc(slots, growth);
  }
  ~CorvelArray() { MakeEmpty(); }
  CorvelArray(const CorvelArray&) = delete;
  CorvelArray& operator=(const CorvelArray&) = delete;

  // Drops the items and the storage, then takes storage for `slots` items.
  // A negative slot count is 0 slots; a size the allocator cannot give leaves
  // the array with no storage (AddItem still works).
  void SetAlloc(std::int32_t slots, std::int32_t growth) {
    MakeEmpty();
    grow = growth;
    if (slots <= 0) return;
    T* storage = Allocate(slots);
    if (!storage) return;
    items = storage;
    alloc = slots;
  }

  // Appends a copy of the item. A full array grows by `grow` slots, or doubles
  // when `grow` would not add any, so no item is dropped; false only when the
  // heap cannot supply the larger storage (the array is then unchanged).
  // From kSteadyGrowth slots on it grows by half at least: steps of a few
  // slots would copy the items over and over, and a header of many
  // declarations would take time growing with the square of its length.
  static constexpr std::int32_t kSteadyGrowth = 1024;
  bool AddItem(const T& item) {
    if (count >= alloc) {
      std::int64_t wanted = std::int64_t(alloc) + grow;
      if (wanted <= alloc) wanted = alloc > 0 ? std::int64_t(alloc) * 2 : 1;
      if (alloc >= kSteadyGrowth) wanted = std::max<std::int64_t>(wanted, std::int64_t(alloc) + alloc / 2);
      if (wanted > INT32_MAX) wanted = INT32_MAX;
      if (wanted <= count || !Grow(std::int32_t(wanted))) return false;
    }
    std::memcpy(static_cast<void*>(items + count), &item, sizeof(T));
    ++count;
    return true;
  }

  std::int32_t CountItems() const { return count; }

  // Slot i, for 0 <= i < count.
  T& operator[](std::int32_t i) { return items[i]; }
  const T& operator[](std::int32_t i) const { return items[i]; }

  // The storage itself; valid until the next SetAlloc, MakeEmpty, growing
  // AddItem or destruction.
  T* GetItems() const { return items; }

  // Releases the storage; afterwards items is null and count, grow, alloc 0.
  void MakeEmpty() {
    std::free(items);
    items = nullptr;
    count = grow = alloc = 0;
  }

  // Moves the items into new storage of `slots` slots. Refuses (false, nothing
  // changed) a size below `count` or storage the heap cannot supply.
  bool Grow(std::int32_t slots) {
    if (slots < count) return false;
    T* storage = Allocate(slots);
    if (!storage && slots > 0) return false;
    if (count > 0) std::memcpy(static_cast<void*>(storage), items, std::size_t(count) * sizeof(T));
    std::free(items);
    items = storage;
    alloc = slots;
    return true;
  }

private:
  static T* Allocate(std::int32_t slots) {
    if (slots <= 0) return nullptr;
    // std::size_t holds any 32-bit slot count times a small T without overflow
    // on 64-bit hosts; the check keeps 32-bit hosts safe too.
    if (std::size_t(slots) > SIZE_MAX / sizeof(T)) return nullptr;
    const std::size_t bytes = std::size_t(slots) * sizeof(T);
    T* storage = static_cast<T*>(std::malloc(bytes));
    AdviseHugePages(storage, bytes);
    return storage;
  }
};
