// Parser framework - the bytes of an input that arrives as a stream, kept whole as they come in.
#include "KAVstreamStore.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <sys/mman.h>

#include "HugePages.h"

namespace {
// An undeclared stream's block grows by a quarter at least, so that moving
// it (which the C library does by remapping its pages, not by copying them
// once it is large) happens a few dozen times over gigabytes.
constexpr std::size_t kLeastGrowth = std::size_t(4) << 20;

// A declared stream's block: mapped, and taken from the system only as it
// is written.
char* MapBlock(std::uint64_t bytes) {
  void* mapped = ::mmap(nullptr, std::size_t(bytes), PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  // In huge pages: the thread that maps the block ahead of its writer
  // (KAVpagePrefaulter) then clears it 2 MiB at a time, the readers miss
  // the TLB less, and unmapping it costs far less.
  AdviseHugePages(mapped, std::size_t(bytes));
  return static_cast<char*>(mapped);
}
}  // namespace

KAVstreamStore::~KAVstreamStore() {
  Unprepare();
  if (expected)
    ::munmap(block, capacity);
  else
    std::free(block);
}

char* KAVstreamStore::Prepare(std::uint64_t bytes) {
  Unprepare();
  if (bytes == 0 || bytes > std::uint64_t(SIZE_MAX / 2)) return nullptr;
  prepared = MapBlock(bytes);
  preparedSize = prepared ? std::size_t(bytes) : 0;
  return prepared;
}

void KAVstreamStore::Unprepare() {
  if (prepared) ::munmap(prepared, preparedSize);
  prepared = nullptr;
  preparedSize = 0;
}

bool KAVstreamStore::Expect(std::uint64_t bytes) {
  std::lock_guard<std::mutex> hold(lock);
  if (block || bytes == 0 || bytes > std::uint64_t(SIZE_MAX / 2)) return false;
  char* mapped = nullptr;
  if (prepared && preparedSize == bytes) {
    mapped = prepared;
    prepared = nullptr;
    preparedSize = 0;
  } else {
    mapped = MapBlock(bytes);
  }
  if (!mapped) return false;
  block = mapped;
  capacity = std::size_t(bytes);
  expected = bytes;
  return true;
}

char* KAVstreamStore::Room(std::size_t least, std::size_t most, std::size_t& got) {
  got = 0;
  std::lock_guard<std::mutex> hold(lock);
  const std::size_t used = std::size_t(committed);
  if (capacity - used < least) {
    if (expected) {
      // A declared stream that delivers more than it declared: what is
      // more is refused, not given room the readers cannot see.
      if (capacity == used) return nullptr;
    } else {
      const std::size_t growth = std::max({least, kLeastGrowth, capacity / 4});
      if (growth > SIZE_MAX - capacity) return nullptr;
      char* larger = static_cast<char*>(std::realloc(block, capacity + growth));
      if (!larger) return nullptr;
      block = larger;
      capacity += growth;
    }
  }
  got = std::min(most, capacity - used);
  return block + used;
}

void KAVstreamStore::Commit(std::size_t n) {
  bool reached = false;
  {
    std::lock_guard<std::mutex> hold(lock);
    committed += n;
    // Readers are woken only when one of them can go on: a slice of a few
    // hundred kilobytes at a time would otherwise wake every waiting thread
    // hundreds of times over.
    // Only a declared stream's readers can use bytes before the end.
    if (expected && committed >= wanted) {
      wanted = UINT64_MAX;
      reached = true;
    }
  }
  if (reached) changed.notify_all();
}

void KAVstreamStore::Finish(int failure, std::string why) {
  {
    std::lock_guard<std::mutex> hold(lock);
    // The first end is the stream's.
    if (finished) return;
    // The unused end of an undeclared stream's block goes back; the block
    // keeps one byte at least, so that its bytes have an address.
    if (!expected && capacity > committed + 1) {
      if (char* fitted = static_cast<char*>(std::realloc(block, std::size_t(committed) + 1))) {
        block = fitted;
        capacity = std::size_t(committed) + 1;
      }
    }
    if (!block) {
      block = static_cast<char*>(std::malloc(1));
      if (!block && !failure) failure = ENOMEM;
      capacity = block ? 1 : 0;
    }
    finished = true;
    error = failure;
    damage = std::move(why);
  }
  changed.notify_all();
}

bool KAVstreamStore::Cancelled() const {
  std::lock_guard<std::mutex> hold(lock);
  return cancelled;
}

void KAVstreamStore::Cancel() {
  {
    std::lock_guard<std::mutex> hold(lock);
    cancelled = true;
  }
  changed.notify_all();
}

KAVstreamStore::View KAVstreamStore::WaitFor(std::uint64_t bytes) const {
  std::unique_lock<std::mutex> hold(lock);
  while (!finished && !cancelled && !(expected && committed >= bytes)) {
    wanted = std::min(wanted, bytes);
    changed.wait(hold);
  }
  if (!finished && !expected) return {block, 0, cancelled};
  return {block, committed, finished || cancelled};
}

std::uint64_t KAVstreamStore::Expected() const {
  std::lock_guard<std::mutex> hold(lock);
  return expected;
}

int KAVstreamStore::Error() const {
  std::lock_guard<std::mutex> hold(lock);
  return error;
}

std::string KAVstreamStore::Damage() const {
  std::lock_guard<std::mutex> hold(lock);
  return damage;
}
