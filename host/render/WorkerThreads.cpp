// ostrel's renderer - running one piece of work on several threads at once.
#include "WorkerThreads.h"

#include <system_error>
#include <thread>
#include <vector>

// Runs one callable on the calling thread and its helpers, then joins them; a count of 0 becomes
// the hardware count, or 1 where that is unknown.
unsigned HardwareThreads() {
  const unsigned n = std::thread::hardware_concurrency();
  return n > 0 ? n : 1;
}

void RunOnThreads(unsigned threads, const std::function<void()>& work) {
  if (threads == 0) threads = HardwareThreads();
  std::vector<std::thread> helpers;
  // threads is at least 1 here, so the subtraction cannot wrap.
  helpers.reserve(threads - 1);
  for (unsigned i = 1; i < threads; ++i) {
    try {
      helpers.emplace_back(work);
    } catch (const std::system_error&) {
      break;
    }
  }
  work();
  for (std::thread& helper : helpers) helper.join();
}
