// Containers - a typed pointer list that owns and deletes its items.
#pragma once

#include <cstdint>

#include "CorvelPtrArrayBase.h"

// A list of T (a pointer type) over the scene library's untyped pointer list.
// Every non-null item is deleted with the list.
template <typename T>
class CorvelPtrArray : public CorvelPtrArrayBase {
public:
  CorvelPtrArray(std::int32_t slots, std::int32_t growth) : CorvelPtrArrayBase(slots, growth) {}
  ~CorvelPtrArray() override { DeleteItems(); }

  // Appends the item, which the list owns from then on. When the heap cannot
  // make room the item is deleted instead and the result is false.
  bool AddItem(T item) {
    if (CorvelPtrArrayBase::AddItem(item)) return true;
    delete item;
    return false;
  }

  // Item i, for 0 <= i < CountItems().
  T operator[](std::int32_t i) const { return static_cast<T>(CorvelPtrArrayBase::operator[](i)); }

protected:
  // Deletes every item held and leaves the list empty.
  void DeleteItems() {
    for (std::int32_t i = 0; i < CountItems(); ++i) delete (*this)[i];
    list.count = 0;
  }
};
