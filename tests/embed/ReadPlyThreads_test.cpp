// Tests - the embedding library's thread count: from the read's options, else OSTREL_THREADS, else per
// processor.
#include <atomic>
#include <cstdlib>
#include <dlfcn.h>
#include <pthread.h>
#include <sched.h>
#include <string>

#include <gtest/gtest.h>

#include "ReadPly.h"

namespace {
std::atomic<int> threadsStarted{0};
}  // namespace

// Every thread the process starts, the library's included, is counted here
// on its way to the C library's pthread_create.
extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*),
                              void* argument) {
  using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
  static const Create next = reinterpret_cast<Create>(::dlsym(RTLD_NEXT, "pthread_create"));
  const int status = next(thread, attributes, start, argument);
  if (status == 0) ++threadsStarted;
  return status;
}

namespace {

// Some 3 MB of ASCII vertices: long enough to be decoded in pieces.
const std::string& LongModel() {
  static const std::string bytes = [] {
    std::string text =
        "ply\nformat ascii 1.0\nelement vertex 150000\nproperty float x\nproperty float y\n"
        "property float z\nend_header\n";
    for (int i = 0; i < 150000; ++i) text += std::to_string(i) + ".25 -0.5 " + std::to_string(i % 97) + "\n";
    return text;
  }();
  return bytes;
}

// The threads one read started.
int ThreadsOfRead(const ostrel::PlyReadOptions& options) {
  const int before = threadsStarted;
  PlyReadResult read = ostrel::ReadPlyMemory(LongModel().data(), LongModel().size(), "long.ply", options);
  EXPECT_EQ(read.status, PLY_READ_OK);
  EXPECT_EQ(read.scene->objects[0]->vertices->CountItems(), 150000);
  return threadsStarted - before;
}

ostrel::PlyReadOptions WithThreads(unsigned threads) {
  ostrel::PlyReadOptions options;
  options.threads = threads;
  return options;
}

TEST(ReadPlyThreads, OptionsThenEnvironmentThenTheReadersChoice) {
  ::unsetenv("OSTREL_THREADS");
  EXPECT_EQ(ThreadsOfRead(WithThreads(1)), 0);
  EXPECT_GT(ThreadsOfRead(WithThreads(4)), 0);

  ::setenv("OSTREL_THREADS", "1", 1);
  EXPECT_EQ(ThreadsOfRead(ostrel::PlyReadOptions()), 0);
  // The calls without options take it too.
  const int before = threadsStarted;
  EXPECT_EQ(ReadPlyMemory(LongModel().data(), LongModel().size(), "long.ply").status, PLY_READ_OK);
  EXPECT_EQ(threadsStarted - before, 0);
  // The options win.
  EXPECT_GT(ThreadsOfRead(WithThreads(4)), 0);

  // A value that is no count is passed by: the reader chooses, as it does
  // when the variable is not set.
  ::unsetenv("OSTREL_THREADS");
  const int chosen = ThreadsOfRead(ostrel::PlyReadOptions());
  for (const char* junk : {"many", "-1", "257", ""}) {
    SCOPED_TRACE(junk);
    ::setenv("OSTREL_THREADS", junk, 1);
    EXPECT_EQ(ThreadsOfRead(ostrel::PlyReadOptions()), chosen);
  }
  ::unsetenv("OSTREL_THREADS");
}

}  // namespace
