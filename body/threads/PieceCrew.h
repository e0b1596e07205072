// Body reader - threads kept for a run of decoding rounds, handed one job after another.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>

#include "WorkerThreads.h"

// Starting threads for every round of a long read costs more than some
// rounds take: a crew starts them once, and between jobs they wait.
class PieceCrew {
public:
  // Runs `lead` on the calling thread while up to threads - 1 helpers (see
  // RunOnThreads) wait for the jobs it hands out through Run; returns once
  // `lead` has returned and the helpers have stopped. An exception that
  // leaves `lead` stops the helpers and is thrown on.
  static void Lead(unsigned threads, const std::function<void(PieceCrew&)>& lead) {
    PieceCrew crew;
    const std::thread::id caller = std::this_thread::get_id();
    RunOnThreads(threads, [&] {
      if (std::this_thread::get_id() != caller) {
        crew.Help();
        return;
      }
      struct Stop {
        PieceCrew& crew;
        ~Stop() { crew.Stop(); }
      } stop{crew};
      lead(crew);
    });
  }

  // Runs work(i) for every i below `count`, on the helpers and the calling
  // thread at once, the calling thread running `first` (when given) before
  // its share; returns when every item is done. Only `lead` calls it; `work`
  // must not throw.
  void Run(std::size_t count, const std::function<void(std::size_t)>& work,
           const std::function<void()>& first = nullptr) {
    {
      std::lock_guard<std::mutex> hold(lock);
      job = &work;
      items = count;
      next.store(0, std::memory_order_relaxed);
      ++generation;
    }
    wake.notify_all();
    if (first) first();
    Take(work, count);
    // Closed: a helper that wakes only now finds no job and waits for the next.
    std::unique_lock<std::mutex> hold(lock);
    job = nullptr;
    finished.wait(hold, [&] { return busy == 0; });
  }

private:
  friend class StandingCrew;

  void Take(const std::function<void(std::size_t)>& work, std::size_t count) {
    for (std::size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < count;) work(i);
  }

  void Help() {
    std::unique_lock<std::mutex> hold(lock);
    std::size_t seen = 0;
    for (;;) {
      wake.wait(hold, [&] { return stopped || generation != seen; });
      if (stopped) return;
      seen = generation;
      if (!job) continue;
      const std::function<void(std::size_t)>& work = *job;
      const std::size_t count = items;
      ++busy;
      hold.unlock();
      Take(work, count);
      hold.lock();
      if (--busy == 0) finished.notify_all();
    }
  }

  void Stop() {
    {
      std::lock_guard<std::mutex> hold(lock);
      stopped = true;
    }
    wake.notify_all();
  }

  std::mutex lock;
  std::condition_variable wake, finished;
  const std::function<void(std::size_t)>* job = nullptr;  // the open job; null between jobs
  std::size_t items = 0;
  std::atomic<std::size_t> next{0};
  std::size_t generation = 0;
  unsigned busy = 0;  // helpers working on the open job
  bool stopped = false;
};

// A crew whose helpers stand from its making to its destruction, for a
// caller that leads it through several calls (a body's elements, say).
class StandingCrew {
public:
  // Starts threads - 1 helpers, on a thread of their own that runs them as
  // RunOnThreads does; none for `threads` below 2, or when that thread
  // cannot be started.
  explicit StandingCrew(unsigned threads) {
    if (threads < 2) return;
    try {
      keeper = std::thread([this, threads] { RunOnThreads(threads - 1, [this] { crew.Help(); }); });
    } catch (const std::system_error&) {
    }
  }
  ~StandingCrew() {
    if (!keeper.joinable()) return;
    crew.Stop();
    keeper.join();
  }
  StandingCrew(const StandingCrew&) = delete;
  StandingCrew& operator=(const StandingCrew&) = delete;

  // The crew, for the thread that made it to lead; null when no helper was started.
  PieceCrew* Crew() { return keeper.joinable() ? &crew : nullptr; }

private:
  PieceCrew crew;
  std::thread keeper;
};
