// Containers - running one piece of work on several threads at once (the
// reader's parallel decoding and the renderer share it).
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include <sched.h>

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
// an atomic counter, say), so a thread the system refuses to start only
// leaves more for the others. `threads` 0 means one per hardware thread.
// An exception that leaves `work` on any thread is held until every thread
// has returned, then thrown on the calling thread; when several threw, the
// first is thrown and the others dropped.
inline void RunOnThreads(unsigned threads, const std::function<void()>& work) {
  if (threads == 0) threads = HardwareThreads();
  // An exception must not leave a helper's thread (that ends the program),
  // nor the calling thread while helpers are running: each is caught here
  // and thrown again once all have been joined.
  std::exception_ptr failure;
  std::mutex failureLock;
  auto guarded = [&] {
    try {
      work();
    } catch (...) {
      std::lock_guard<std::mutex> lock(failureLock);
      if (!failure) failure = std::current_exception();
    }
  };
  std::vector<std::thread> helpers;
  helpers.reserve(threads - 1);
  for (unsigned i = 1; i < threads; ++i) {
    try {
      helpers.emplace_back(guarded);
    } catch (const std::system_error&) {
      break;
    } catch (const std::bad_alloc&) {
      break;
    }
  }
  guarded();
  for (std::thread& helper : helpers) helper.join();
  if (failure) std::rethrow_exception(failure);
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
