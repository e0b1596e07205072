// Scene library - an object's faces, owned by the list.
#include "pFaceList.h"

#include <algorithm>

#include "KAVpagePrefaulter.h"

namespace {
// A list of at least this many slots has them faulted in ahead of the faces
// by a thread of its own, as the store does its faces' blocks; a stretch of
// slots is handed over at a time.
constexpr std::size_t kPrefaultedBytes = std::size_t(8) << 20;
constexpr std::int32_t kStretchSlots = std::int32_t((std::size_t(2) << 20) / sizeof(void*));
constexpr std::size_t kPrefaultAhead = std::size_t(4) << 20;
}  // namespace

// The store releases the faces; the base releases the pointers, after the
// members (the slots' prefaulter among them) are gone.
pFaceList::~pFaceList() = default;

void pFaceList::StopPrefaulter::operator()(KAVpagePrefaulter* prefaulter) const { delete prefaulter; }

void pFaceList::Settle() {
  slotsAhead.reset();
  slotsBlock = nullptr;
  slotsFollowed = INT32_MAX;
  store.Settle();
}

void pFaceList::FollowSlots() {
  if (list.count >= list.alloc) {
    // The slots are about to move: the prefaulter must not outlive them.
    slotsAhead.reset();
    slotsBlock = nullptr;
    slotsFollowed = list.count + 1;
    return;
  }
  if (list.items != slotsBlock) {
    slotsAhead.reset();
    slotsBlock = list.items;
    const std::size_t bytes = std::size_t(list.alloc) * sizeof(void*);
    if (prefault && bytes >= kPrefaultedBytes) {
      try {
        slotsAhead.reset(new KAVpagePrefaulter(reinterpret_cast<char*>(list.items), bytes, kPrefaultAhead));
      } catch (const std::bad_alloc&) {
        // AddItem faults the slots in itself.
      }
    }
  }
  slotsFollowed = list.alloc - list.count > kStretchSlots ? list.count + kStretchSlots : list.alloc;
  if (slotsAhead) slotsAhead->Reached(std::size_t(slotsFollowed) * sizeof(void*));
}
