// Containers - asking the kernel to back large heap blocks with huge pages.
#pragma once

#include <cstddef>
#include <cstdint>

#include <sys/mman.h>

// Large blocks are filled front to back right after they are allocated, and
// faulting them in 4 KiB pages costs more than reading the file that fills
// them. Transparent huge pages cut those faults 512-fold. The advice covers
// the whole 2 MiB pages inside the block only, so no byte outside it is
// touched; where the kernel does not take advice, nothing changes.
inline void AdviseHugePages(void* block, std::size_t bytes) {
  constexpr std::uintptr_t kHuge = std::uintptr_t(2) << 20;
  if (!block || bytes < 2 * kHuge) return;
  const std::uintptr_t start = (reinterpret_cast<std::uintptr_t>(block) + kHuge - 1) & ~(kHuge - 1);
  const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(block) + bytes) & ~(kHuge - 1);
#ifdef MADV_HUGEPAGE
  if (end > start) ::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#endif
}
