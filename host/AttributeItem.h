// ostrel - an object's optional per-vertex attributes, item by item, as the writers take them.
#pragma once

#include <cstdint>

#include "CorvelArray.h"

// Item i of an attribute array, or the default item (0s; colour alpha 1)
// past its end: an array shorter than the vertices never makes a writer
// read outside it.
template <typename T>
T ItemOrDefault(const CorvelArray<T>& items, std::int32_t i) {
  return i < items.CountItems() ? items[i] : T();
}
