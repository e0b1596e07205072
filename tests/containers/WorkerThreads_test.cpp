// Tests - work shared among threads: every thread runs it, and an exception on any of them reaches the caller
// once all have finished.
#include "WorkerThreads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <new>
#include <stdexcept>
#include <thread>

namespace {

TEST(RunOnThreads, RunsTheWorkOnceOnEachThreadTheCallerAmongThem) {
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<int> runs{0}, onCaller{0};
  RunOnThreads(4, [&] {
    ++runs;
    if (std::this_thread::get_id() == caller) ++onCaller;
  });
  EXPECT_EQ(runs.load(), 4);
  EXPECT_EQ(onCaller.load(), 1);
}

// The exception reaches the caller as what it was, and only after every
// other thread has finished its work: none is left running, none ends the
// program.
TEST(RunOnThreads, AnExceptionOnAnyThreadIsThrownToTheCallerOnceAllHaveFinished) {
  constexpr unsigned kThreads = 4;
  for (bool onHelper : {true, false}) {
    SCOPED_TRACE(onHelper ? "thrown on a helper thread" : "thrown on the calling thread");
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<bool> thrown{false};
    std::atomic<unsigned> finished{0};
    auto work = [&] {
      const bool isCaller = std::this_thread::get_id() == caller;
      if (isCaller == !onHelper && !thrown.exchange(true)) throw std::bad_alloc();
      // The others are still busy well after the throw.
      while (!thrown.load()) std::this_thread::yield();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      ++finished;
    };
    bool caught = false;
    try {
      RunOnThreads(kThreads, work);
    } catch (const std::bad_alloc&) {
      caught = true;
      EXPECT_EQ(finished.load(), kThreads - 1);
    }
    EXPECT_TRUE(caught);
  }
}

TEST(RunOnThreads, WhenSeveralThreadsThrowOneExceptionReachesTheCaller) {
  std::atomic<int> ticket{0};
  try {
    RunOnThreads(4, [&] { throw std::runtime_error("thread " + std::to_string(ticket++)); });
    ADD_FAILURE() << "nothing was thrown";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()).rfind("thread ", 0), 0u);
  }
  EXPECT_EQ(ticket.load(), 4);
}

}  // namespace
