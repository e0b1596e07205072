// Scene library - the untyped pointer list under every list of the scene.
#pragma once

#include <cstdint>

#include "CorvelArray.h"

// Pointers in adding order. The base owns only its storage; typed lists
// derived from it decide what becomes of the items.
class CorvelPtrArrayBase {
public:
  CorvelPtrArrayBase(std::int32_t slots, std::int32_t growth) : list(slots, growth) {}
  virtual ~CorvelPtrArrayBase();
  CorvelPtrArrayBase(const CorvelPtrArrayBase&) = delete;
  CorvelPtrArrayBase& operator=(const CorvelPtrArrayBase&) = delete;

  // Forgets the items held (without deleting them) and makes room for `slots`.
  void SetAlloc(std::int32_t slots, std::int32_t growth) { list.SetAlloc(slots, growth); }
  // Appends the pointer; false when the heap cannot make room.
  bool AddItem(void* item) { return list.AddItem(item); }
  // Item i, 0-based, for 0 <= i < CountItems().
  void* operator[](std::int32_t i) const { return list.items[i]; }
  std::int32_t CountItems() const { return list.count; }

protected:
  CorvelArray<void*> list;
};
