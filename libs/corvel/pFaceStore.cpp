// Scene library - the storage the faces of one list live in.
#include "pFaceStore.h"

#include <algorithm>
#include <cstdlib>

#include "HugePages.h"

namespace {

constexpr std::size_t kHeader = 16;  // keeps the faces behind a block header aligned
constexpr std::size_t kSmallest = std::size_t(64) << 10;
// A first block sized from a hint is capped here; more faces take more blocks.
constexpr std::size_t kLargestPlanned = std::size_t(1) << 30;

}  // namespace

static_assert(sizeof(void*) <= kHeader && kHeader % alignof(pFace) == 0, "block header keeps faces aligned");

void pFaceStore::Clear() {
  while (blocks) {
    Block* previous = blocks->previous;
    std::free(blocks);
    blocks = previous;
  }
  next = limit = nullptr;
  lastMade = nullptr;
  reserved = 0;
}

bool pFaceStore::Extend(std::size_t size) {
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
  AdviseHugePages(memory, kHeader + wanted);
  Block* block = static_cast<Block*>(memory);
  block->previous = blocks;
  blocks = block;
  next = static_cast<unsigned char*>(memory) + kHeader;
  limit = next + wanted;
  lastMade = nullptr;
  reserved += wanted;
  return true;
}
