// Containers - running one piece of work on several threads at once (the
// reader's parallel decoding and the renderer share it).
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <sched.h>
#include <thread>

#include "HelperThread.h"

// The thread count RunOnThreads takes for 0: the processors this process may
// run on (under `taskset -c 0,1`, two), not all the machine has, so that a
// process held to a few cores does not start threads that only wait.
inline unsigned HardwareThreads() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
    const int n = CPU_COUNT(&allowed);
    if (n > 0) return unsigned(n);
  }
  const unsigned n = std::thread::hardware_concurrency();
  return n > 0 ? n : 1;
}

// Runs `work` on `threads` threads at once, the calling thread among them,
// and returns when all have returned. The work shares itself out (through
// an atomic counter, say), so a thread the system refuses to start, or
// room for the threads' handles that the heap cannot give, only leaves
// more for the others, down to the calling thread alone. `threads` 0 means
// one per hardware thread. The helpers have small stacks (see
// HelperThread). An exception that leaves `work` on any thread is held
// until every thread has returned, then thrown on the calling thread; when
// several threw, the first is thrown and the others dropped.
inline void RunOnThreads(unsigned threads, const std::function<void()>& work) {
  if (threads == 0) threads = HardwareThreads();
  // An exception must not leave a helper's thread (that ends the program),
  // nor the calling thread while helpers are running: each is caught here
  // and thrown again once all have been joined. Nothing here allocates.
  struct Shared {
    const std::function<void()>& work;
    std::exception_ptr failure;
    std::atomic<bool> failed{false};
    void Run() noexcept {
      try {
        work();
      } catch (...) {
        if (!failed.exchange(true)) failure = std::current_exception();
      }
    }
    static void RunHelper(void* shared) noexcept { static_cast<Shared*>(shared)->Run(); }
  } shared{work, nullptr};
  // Helpers' handles for a usual machine on the stack, more from the heap.
  constexpr unsigned kOnStack = 16;
  HelperThread onStack[kOnStack];
  std::unique_ptr<HelperThread[]> onHeap;
  HelperThread* helpers = onStack;
  unsigned room = kOnStack;
  if (threads - 1 > kOnStack) {
    onHeap.reset(new (std::nothrow) HelperThread[threads - 1]);
    if (onHeap) {
      helpers = onHeap.get();
      room = threads - 1;
    }
  }
  const unsigned wanted = std::min(threads - 1, room);
  for (unsigned i = 0; i < wanted; ++i)
    if (!helpers[i].Start(&Shared::RunHelper, &shared)) break;
  shared.Run();
  for (unsigned i = 0; i < wanted; ++i) helpers[i].Join();
  if (shared.failure) std::rethrow_exception(shared.failure);
}

// Runs step(p) once for every piece p in [0, pieces), the pieces shared out
// in order among up to `threads` threads (0: one per hardware thread; never
// more threads than pieces). A step that throws leaves the other threads no
// more pieces; its exception is thrown here once all have stopped.
template <typename Step>
void ForEachPiece(std::size_t pieces, unsigned threads, Step step) {
  if (pieces == 0) return;
  std::atomic<std::size_t> next{0};
  const unsigned wanted = threads ? threads : HardwareThreads();
  RunOnThreads(unsigned(std::min<std::size_t>(wanted, pieces)), [&] {
    try {
      for (std::size_t p; (p = next.fetch_add(1)) < pieces;) step(p);
    } catch (...) {
      next.store(pieces);
      throw;
    }
  });
}
