// Tests - work shared among threads when the system starts fewer of them than asked, or none.
#include "WorkerThreads.h"

#include <atomic>
#include <dlfcn.h>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

namespace {

using Control = void (*)(long);

Control Find(const char* name) { return reinterpret_cast<Control>(::dlsym(RTLD_DEFAULT, name)); }

// How many threads ran the work, and how many of them were the caller.
struct Ran {
  int threads = 0;
  int onCaller = 0;
};

// Runs the counting work on `threads` threads with allocation `failing`
// (counted from the call; 0: none) failing.
Ran RunCounted(unsigned threads, long failing, Control arm) {
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<int> runs{0}, onCaller{0};
  const std::function<void()> work = [&] {
    ++runs;
    if (std::this_thread::get_id() == caller) ++onCaller;
  };
  arm(failing);
  RunOnThreads(threads, work);
  arm(0);
  return {runs.load(), onCaller.load()};
}

}  // namespace

// Threads refused, and room for their handles refused, leave fewer threads:
// the caller always among them, never an exception.
TEST(RunOnThreads, RunsOnTheThreadsThatStartDownToTheCallerAlone) {
  const Control threads = Find("AllocFaultThreads"), arm = Find("AllocFaultArm");
  if (!threads || !arm) GTEST_SKIP() << "the allocation fault shim is not preloaded";
  struct Case {
    long startable;  // threads that may start; -1 any
    long failing;    // the allocation that fails; 0 none
    unsigned wanted;
    int ran;
  };
  for (const Case& c : {Case{0, 0, 8, 1}, Case{3, 0, 8, 4}, Case{-1, 0, 40, 40}, Case{-1, 1, 40, 17}}) {
    SCOPED_TRACE(std::to_string(c.wanted) + " wanted, " + std::to_string(c.startable) +
                 " startable, allocation " + std::to_string(c.failing) + " failing");
    threads(c.startable);
    const Ran ran = RunCounted(c.wanted, c.failing, arm);
    threads(-1);
    EXPECT_EQ(ran.threads, c.ran);
    EXPECT_EQ(ran.onCaller, 1);
  }
}

// The helpers' stacks are small, and the deepest path through the decoders
// and the renderer (measured) is far from their end.
TEST(HelperThread, HasASmallStack) {
  if (kHelperStackBytes == 0) GTEST_SKIP() << "the sanitizers keep the system's stacks";
  std::size_t size = 0;
  HelperThread thread;
  ASSERT_TRUE(thread.Start(
      [](void* out) noexcept {
        pthread_attr_t attributes;
        if (pthread_getattr_np(pthread_self(), &attributes) != 0) return;
        pthread_attr_getstacksize(&attributes, static_cast<std::size_t*>(out));
        pthread_attr_destroy(&attributes);
      },
      &size));
  thread.Join();
  EXPECT_GE(size, kHelperStackBytes);
  EXPECT_LT(size, 2 * kHelperStackBytes);
}
