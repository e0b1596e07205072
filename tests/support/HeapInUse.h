// Tests - the heap the program holds, to bound what a parse keeps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
#define HEAP_IN_USE_FROM_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HEAP_IN_USE_FROM_SANITIZER 1
#endif
#endif

#ifdef HEAP_IN_USE_FROM_SANITIZER
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

// Bytes allocated and not yet freed: glibc's in-use chunks and mapped blocks,
// or, under AddressSanitizer, which replaces the allocator, its own count.
inline std::int64_t HeapInUse() {
#ifdef HEAP_IN_USE_FROM_SANITIZER
  return std::int64_t(__sanitizer_get_current_allocated_bytes());
#else
  const struct mallinfo2 info = mallinfo2();
  return std::int64_t(info.uordblks + info.hblkhd);
#endif
}

// What a parse of `inputBytes` may keep on the heap: a small multiple of the
// input plus room for what every parse holds (window, tables, scene). Storage
// sized from a declared count the input does not back breaks it at once.
inline std::int64_t HeapBound(std::size_t inputBytes) { return 64 * std::int64_t(inputBytes) + (4 << 20); }
