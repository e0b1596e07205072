// Parser framework - a thread that has the system map a block's pages a little ahead of the thread writing
// it.
#include "KAVpagePrefaulter.h"

#include <algorithm>
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace {
// Pages are asked for in steps of this many bytes.
constexpr std::size_t kStep = std::size_t(2) << 20;
}  // namespace

KAVpagePrefaulter::KAVpagePrefaulter(char* start, std::size_t bytes, std::size_t reach)
    : block(start), length(bytes), ahead(std::max(reach, kStep)) {
  try {
    thread = std::thread([this] { Run(); });
  } catch (...) {
    // Without the thread the writer takes its own faults.
  }
}

KAVpagePrefaulter::~KAVpagePrefaulter() {
  {
    std::lock_guard<std::mutex> hold(lock);
    stopping = true;
  }
  moved.notify_all();
  if (thread.joinable()) thread.join();
}

void KAVpagePrefaulter::Reached(std::size_t bytes) {
  bool wake = false;
  {
    std::lock_guard<std::mutex> hold(lock);
    reached = bytes;
    // The thread is woken only once it can map a step more: a writer that
    // reports every few hundred kilobytes would otherwise wake it for each.
    if (bytes >= awaited) {
      awaited = SIZE_MAX;
      wake = true;
    }
  }
  if (wake) moved.notify_all();
}

void KAVpagePrefaulter::Run() {
#ifdef MADV_POPULATE_WRITE
  const std::uintptr_t page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
  const std::uintptr_t start = std::uintptr_t(block);
  // The block's first whole page; pages it shares with others are the writer's.
  std::uintptr_t next = (start + page - 1) & ~(page - 1);
  const std::uintptr_t last = (start + length) & ~(page - 1);
  for (;;) {
    std::uintptr_t until, writer;
    {
      std::unique_lock<std::mutex> hold(lock);
      while (!stopping && start + reached + ahead < next + kStep) {
        awaited = std::size_t(next + kStep - start) - ahead;
        moved.wait(hold);
      }
      if (stopping) return;
      writer = start + reached;
      until = std::min(last, start + std::min(length, reached + ahead));
    }
    // A writer that has caught up maps the pages it is at itself: mapping
    // them too would only clear them twice (a huge page is cleared by each
    // thread that faults it in at once) and make each wait on the other.
    // The thread moves on a step beyond it, to a 2 MiB boundary.
    if (next < writer + kStep) next = std::min(last, (writer + 2 * kStep - 1) & ~(kStep - 1));
    while (next + kStep <= until || (next < until && until == last)) {
      const std::size_t step = std::size_t(std::min<std::uintptr_t>(kStep, until - next));
      if (::madvise(reinterpret_cast<void*>(next), step, MADV_POPULATE_WRITE) != 0) return;
      next += step;
    }
    if (next >= last) return;
  }
#endif
}
