// Scene library - the storage the faces of one list live in.
#include "pFaceStore.h"

#include <algorithm>
#include <cstdlib>

#include <cstdint>
#include <sys/mman.h>

#include "HugePages.h"
#include "KAVpagePrefaulter.h"

namespace {

constexpr std::size_t kHeader = 16;  // keeps the faces behind a block header aligned
constexpr std::size_t kSmallest = std::size_t(64) << 10;
// A first block sized from a hint is capped here; more faces take more blocks.
constexpr std::size_t kLargestPlanned = std::size_t(1) << 30;
// Faces are written front to back: the block is faulted in ahead of them a
// stretch at a time, in one call, rather than a page fault per 4 KiB. Only
// what the faces reach is faulted in, however large the block.
constexpr std::size_t kStretch = std::size_t(2) << 20;
constexpr std::uintptr_t kPage = 4096;
// A block at least this large has its pages faulted in by a thread of its
// own, ahead of the faces: the thread that makes them (the reader's own,
// the one that waits for nobody) then only writes them.
constexpr std::size_t kPrefaultedBlock = std::size_t(16) << 20;
// How far ahead of the faces: a few rounds of a threaded read's faces.
constexpr std::size_t kPrefaultAhead = std::size_t(8) << 20;

void FaultIn(unsigned char* from, unsigned char* to) {
#ifdef MADV_POPULATE_WRITE
  const std::uintptr_t start = (reinterpret_cast<std::uintptr_t>(from) + kPage - 1) & ~(kPage - 1);
  const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(to) & ~(kPage - 1);
  // Where the kernel cannot, the pages fault in one by one as before.
  if (end > start) ::madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
#else
  (void)from;
  (void)to;
#endif
}

}  // namespace

static_assert(sizeof(void*) <= kHeader && kHeader % alignof(pFace) == 0, "block header keeps faces aligned");

void pFaceStore::StopPrefaulter::operator()(KAVpagePrefaulter* prefaulter) const { delete prefaulter; }

pFaceStore::~pFaceStore() { Clear(); }

void pFaceStore::Clear() {
  ahead.reset();
  blockStart = nullptr;
  while (blocks) {
    Block* previous = blocks->previous;
    std::free(blocks);
    blocks = previous;
  }
  next = limit = blockEnd = nullptr;
  lastMade = nullptr;
  reserved = 0;
}

unsigned char* pFaceStore::Reserve(std::size_t bytes) {
  if (std::size_t(blockEnd - next) < bytes && !NewBlock(bytes)) return nullptr;
  // The room is written by others, out of order: the stretch faulted in so
  // far ends where it ends.
  if (limit < next + bytes) limit = next + bytes;
  return next;
}

bool pFaceStore::Extend(std::size_t size) {
  if (std::size_t(blockEnd - next) >= size) {
    unsigned char* const reach = next + std::max(size, kStretch);
    unsigned char* const stretchEnd = std::size_t(blockEnd - next) > std::max(size, kStretch) ? reach : blockEnd;
    if (ahead)
      ahead->Reached(std::size_t(stretchEnd - blockStart));
    else
      FaultIn(limit, stretchEnd);
    limit = stretchEnd;
    return true;
  }
  return NewBlock(size) && Extend(size);
}

bool pFaceStore::NewBlock(std::size_t size) {
  // A block for the announced faces (as triangles) or, past those, half of
  // what is held already: few blocks, and at most a third left unused.
  std::size_t wanted = expected > 0 ? std::min(expected * pFace::BlockSize(3), kLargestPlanned) : reserved / 2;
  wanted = std::max({wanted, size, kSmallest});
  expected = 0;
  void* memory = std::malloc(kHeader + wanted);
  if (!memory && wanted > size) {
    wanted = size;
    memory = std::malloc(kHeader + wanted);
  }
  if (!memory) return false;
  Block* block = static_cast<Block*>(memory);
  block->previous = blocks;
  blocks = block;
  next = limit = static_cast<unsigned char*>(memory) + kHeader;
  blockEnd = next + wanted;
  lastMade = nullptr;
  reserved += wanted;
  AdviseHugePages(next, wanted);
  ahead.reset();
  blockStart = next;
  if (prefault && wanted >= kPrefaultedBlock) {
    try {
      ahead.reset(new KAVpagePrefaulter(reinterpret_cast<char*>(next), wanted, kPrefaultAhead));
    } catch (const std::bad_alloc&) {
      // The faces fault the block in themselves, a stretch at a time.
    }
  }
  return true;
}
