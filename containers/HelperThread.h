// Containers - one helper thread with a small stack, started without throwing and joined by its owner.
#pragma once

#include <cstddef>
#include <pthread.h>

// The stack of every helper thread. The decoders and the renderer keep
// their working data on the heap: the deepest any of them went, measured
// over the test suite's threaded reads, renders and pages and over
// 400,000-triangle meshes, was under 10 KiB, so this leaves ample room,
// where the system's default (8 MiB a thread, mapped at once) would
// multiply the address space a process needs by its threads, which limits
// such as `ulimit -v` count. Under the
// sanitizers, whose frames are far larger, the system's default stays.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define HELPER_THREAD_DEFAULT_STACK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define HELPER_THREAD_DEFAULT_STACK 1
#endif
#endif
#ifdef HELPER_THREAD_DEFAULT_STACK
constexpr std::size_t kHelperStackBytes = 0;
#else
constexpr std::size_t kHelperStackBytes = std::size_t(256) << 10;
#endif

// A thread that runs run(argument) once. Start never throws: a thread the
// system refuses (no memory, no more threads) is reported by its result,
// and its owner does the work with fewer. `run` must not let an exception
// out.
class HelperThread {
public:
  HelperThread() = default;
  ~HelperThread() { Join(); }
  HelperThread(const HelperThread&) = delete;
  HelperThread& operator=(const HelperThread&) = delete;

  // Starts the thread; false when it could not be started (then nothing runs).
  bool Start(void (*run)(void*) noexcept, void* argument) noexcept {
    if (started) return false;
    entry = run;
    data = argument;
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return false;
    const bool ready =
        kHelperStackBytes == 0 || pthread_attr_setstacksize(&attributes, kHelperStackBytes) == 0;
    started = ready && pthread_create(&id, &attributes, &HelperThread::Enter, this) == 0;
    pthread_attr_destroy(&attributes);
    return started;
  }
  bool Started() const { return started; }
  // Waits for the thread to return; nothing when none was started.
  void Join() noexcept {
    if (started) pthread_join(id, nullptr);
    started = false;
  }

private:
  static void* Enter(void* self) noexcept {
    HelperThread& thread = *static_cast<HelperThread*>(self);
    thread.entry(thread.data);
    return nullptr;
  }

  pthread_t id{};
  bool started = false;
  void (*entry)(void*) noexcept = nullptr;
  void* data = nullptr;
};
