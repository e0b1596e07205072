// Tests - preloaded into ostrel: counts the threads the process starts and writes the count at exit.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <pthread.h>

namespace {

std::atomic<int> started{0};

// Writes the count to the file OSTREL_TEST_THREAD_COUNT names, as the process ends.
struct Report {
  ~Report() {
    const char* path = std::getenv("OSTREL_TEST_THREAD_COUNT");
    if (!path) return;
    if (std::FILE* out = std::fopen(path, "w")) {
      std::fprintf(out, "%d\n", started.load());
      std::fclose(out);
    }
  }
} report;

}  // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*),
                              void* argument) {
  using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
  static const Create next = reinterpret_cast<Create>(::dlsym(RTLD_NEXT, "pthread_create"));
  const int status = next(thread, attributes, start, argument);
  if (status == 0) ++started;
  return status;
}
