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
  {
    std::lock_guard<std::mutex> hold(lock);
    reached = bytes;
  }
  moved.notify_all();
}

void KAVpagePrefaulter::Run() {
#ifdef MADV_POPULATE_WRITE
  const std::uintptr_t page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
  // The block's first whole page; pages it shares with others are the writer's.
  std::uintptr_t next = (std::uintptr_t(block) + page - 1) & ~(page - 1);
  const std::uintptr_t last = (std::uintptr_t(block) + length) & ~(page - 1);
  for (;;) {
    std::uintptr_t until;
    {
      std::unique_lock<std::mutex> hold(lock);
      moved.wait(hold, [&] { return stopping || std::uintptr_t(block) + reached + ahead >= next + kStep; });
      if (stopping) return;
      until = std::min(last, std::uintptr_t(block) + std::min(length, reached + ahead));
    }
    while (next + kStep <= until || (next < until && until == last)) {
      const std::size_t step = std::size_t(std::min<std::uintptr_t>(kStep, until - next));
      if (::madvise(reinterpret_cast<void*>(next), step, MADV_POPULATE_WRITE) != 0) return;
      next += step;
    }
    if (next >= last) return;
  }
#endif
}
