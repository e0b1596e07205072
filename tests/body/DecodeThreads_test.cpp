// Tests - how many threads decode a body when no count is forced: none beside the caller for a short one.
#include <algorithm>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "WorkerThreads.h"
#include "support/CapturedStdout.h"
#include "support/MemoryReader.h"

namespace {

// A file of x y z vertices of about `bytes` in the encoding.
std::string Vertices(bool ascii, std::size_t bytes) {
  const std::size_t width = ascii ? 6 : 12;  // "1 2 3\n", or three floats
  const std::size_t count = bytes / width;
  std::string file = std::string("ply\nformat ") + (ascii ? "ascii" : "binary_little_endian") +
                     " 1.0\nelement vertex " + std::to_string(count) +
                     "\nproperty float x\nproperty float y\nproperty float z\nend_header\n";
  if (ascii) {
    for (std::size_t i = 0; i < count; ++i) file += "1 2 3\n";
  } else {
    const float point[3] = {1, 2, 3};
    for (std::size_t i = 0; i < count; ++i) file.append(reinterpret_cast<const char*>(point), sizeof point);
  }
  return file;
}

std::int32_t Parse(MemoryReader& in) {
  CapturedStdout printed;
  return in.reader.Parse();
}

TEST(DecodeThreads, ShortBodiesStayOnTheCallingThreadAndLongOnesAreShared) {
  if (HardwareThreads() < 2) GTEST_SKIP() << "one processor: every body is read on the calling thread";
  constexpr std::size_t kMiB = std::size_t(1) << 20;
  struct Case {
    bool ascii;
    std::size_t bytes;
    unsigned threads;  // at most one per processor
  };
  // Below two threads' worth (8 MiB of ASCII, 4 MiB of binary) one thread
  // is faster, although the pieces' minimum would cut the body.
  const Case cases[] = {
      {false, 3 * kMiB, 1}, {false, 5 * kMiB, 2}, {false, 9 * kMiB, 4},
      {true, 6 * kMiB, 1},  {true, 9 * kMiB, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.ascii ? "ascii " : "binary ") + std::to_string(c.bytes / kMiB) + " MiB");
    MemoryReader in(Vertices(c.ascii, c.bytes));
    ASSERT_EQ(Parse(in), STATUS_OK);
    EXPECT_EQ(in.reader.BodyThreads(), std::min(c.threads, HardwareThreads()));
    if (c.ascii) {
      EXPECT_EQ(in.reader.InstancesOnThreads() > 0, c.threads > 1);
    }
  }
}

TEST(DecodeThreads, AForcedCountCutsEvenAShortBody) {
  MemoryReader in(Vertices(true, 64 << 10));
  in.reader.SetDecodeThreads(3, 1024);
  ASSERT_EQ(Parse(in), STATUS_OK);
  EXPECT_EQ(in.reader.BodyThreads(), 3u);
  EXPECT_GT(in.reader.InstancesOnThreads(), 0);
}

}  // namespace
