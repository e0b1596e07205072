// Tests - a library preloaded into a program that makes its k-th allocation fail, on whichever thread makes
// it.
//
// LD_PRELOAD puts its malloc, calloc, realloc and aligned allocations in
// front of the C library's (operator new calls malloc). Once armed, it
// counts the allocations of every thread, and the one that makes the count
// reach the planned number returns null with ENOMEM; every other call goes
// straight to the C library's allocator.
//
// A program that knows of it (a test) arms it through the functions below,
// which it finds with dlsym. A program that does not (ostrel) is armed by
// the environment:
//   ALLOCFAULT_FILE=PATH    armed from the first read of that file (the same file, by device and inode)
//   ALLOCFAULT_AT=K         the K-th allocation counted from then on fails (none for 0 or unset)
//   ALLOCFAULT_REPORT=PATH  at exit, the number of allocations counted is written there
// It also lets a test refuse new threads (AllocFaultThreads), as a system
// out of memory or of threads refuses pthread_create.
// Not for the sanitizers' builds, whose run-time replaces the allocator.
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
}

namespace {

std::atomic<bool> armed{false};
std::atomic<long> counted{0};
std::atomic<long> failAt{0};
std::atomic<long> threadsLeft{-1};  // threads pthread_create may still start; -1: any number

// Whether this allocation is the one that fails.
bool Fails() {
  if (!armed.load(std::memory_order_relaxed)) return false;
  const long n = counted.fetch_add(1, std::memory_order_relaxed) + 1;
  if (n != failAt.load(std::memory_order_relaxed)) return false;
  errno = ENOMEM;
  return true;
}

// The file whose first read arms the count, from the environment.
struct Trigger {
  bool set = false;
  dev_t device = 0;
  ino_t inode = 0;
  Trigger() {
    const char* path = std::getenv("ALLOCFAULT_FILE");
    struct stat info;
    if (!path || ::stat(path, &info) != 0) return;
    device = info.st_dev;
    inode = info.st_ino;
    set = true;
    const char* at = std::getenv("ALLOCFAULT_AT");
    failAt = at ? std::atol(at) : 0;
  }
  ~Trigger() {
    const char* report = std::getenv("ALLOCFAULT_REPORT");
    if (!report) return;
    armed = false;
    if (std::FILE* out = std::fopen(report, "w")) {
      std::fprintf(out, "%ld\n", counted.load());
      std::fclose(out);
    }
  }
};
Trigger trigger;

}  // namespace

extern "C" {

// Counts from 0 again; the k-th allocation from here on fails (none for 0).
void AllocFaultArm(long k) {
  counted = 0;
  failAt = k;
  armed = true;
}

// Stops counting; returns the allocations counted since AllocFaultArm.
long AllocFaultDisarm() {
  armed = false;
  return counted.load();
}

void* malloc(std::size_t size) { return Fails() ? nullptr : __libc_malloc(size); }
void* calloc(std::size_t count, std::size_t size) { return Fails() ? nullptr : __libc_calloc(count, size); }
void* realloc(void* block, std::size_t size) { return Fails() ? nullptr : __libc_realloc(block, size); }
void* memalign(std::size_t alignment, std::size_t size) {
  return Fails() ? nullptr : __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) {
  return Fails() ? nullptr : __libc_memalign(alignment, size);
}
int posix_memalign(void** block, std::size_t alignment, std::size_t size) {
  if (Fails()) return ENOMEM;
  void* made = __libc_memalign(alignment, size);
  if (!made) return ENOMEM;
  *block = made;
  return 0;
}

// From here on only `n` more threads start (any number for -1).
void AllocFaultThreads(long n) { threadsLeft = n; }

int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*),
                   void* argument) {
  using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
  static Create next = reinterpret_cast<Create>(::dlsym(RTLD_NEXT, "pthread_create"));
  long left = threadsLeft.load();
  while (left > 0 && !threadsLeft.compare_exchange_weak(left, left - 1)) {
  }
  if (left == 0) return EAGAIN;
  return next(thread, attributes, start, argument);
}

ssize_t read(int fd, void* buffer, std::size_t size) {
  static ssize_t (*next)(int, void*, std::size_t) =
      reinterpret_cast<ssize_t (*)(int, void*, std::size_t)>(::dlsym(RTLD_NEXT, "read"));
  if (trigger.set && !armed.load(std::memory_order_relaxed)) {
    struct stat info;
    if (::fstat(fd, &info) == 0 && info.st_dev == trigger.device && info.st_ino == trigger.inode) {
      counted = 0;
      armed = true;
      // Once only: a later read of the file must not count anew.
      trigger.set = false;
    }
  }
  return next(fd, buffer, size);
}

}  // extern "C"
