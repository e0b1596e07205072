// ostrel's renderer - large scratch arrays of plain values, left unset and backed by huge pages where the
// kernel can.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>

#include "HugePages.h"

// The renderer's per-vertex and per-face arrays are tens of megabytes that
// its threads fill once; faulting them in 4 KiB pages would cost more than
// the drawing.
template <typename T>
class WorkArray {
  static_assert(std::is_trivially_copyable<T>::value && std::is_trivially_destructible<T>::value,
                "a work array's items are never constructed or destroyed");

public:
  WorkArray() = default;
  // Room for `count` items, unset; throws std::bad_alloc when there is none.
  explicit WorkArray(std::size_t count) {
    const std::size_t bytes = (count > 0 ? count : 1) * sizeof(T);
    if (count > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
    items.reset(static_cast<T*>(std::malloc(bytes)));
    if (!items) throw std::bad_alloc();
    AdviseHugePages(items.get(), bytes);
  }

  T& operator[](std::size_t i) { return items[i]; }
  const T& operator[](std::size_t i) const { return items[i]; }
  T* Data() const { return items.get(); }

private:
  struct Free {
    void operator()(T* p) const { std::free(p); }
  };
  std::unique_ptr<T[], Free> items;
};
