// Tests - reading a compressed file ahead on a thread of its own: the bytes as they come, and how the reads stopped.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KAVfileReadAhead.h"

namespace {

// A file of `size` bytes that the reads take at most `piece` bytes at a
// time and that, after `failAt` bytes, fails with `fail` (-1 with EIO, or
// -2 as a stopped read), or ends.
struct Source {
  std::string bytes;
  std::size_t piece;
  std::size_t failAt;
  long fail;
  std::size_t at = 0;

  long Read(void* to, std::size_t most) {
    if (at >= failAt && fail != 0) {
      errno = EIO;
      return fail;
    }
    const std::size_t n = std::min({most, piece, bytes.size() - at, failAt - at});
    std::memcpy(to, bytes.data() + at, n);
    at += n;
    return long(n);
  }
};

}  // namespace

TEST(KAVfileReadAhead, AFileReadAheadGivesItsBytesInOrderAndSaysHowTheReadsStopped) {
  constexpr std::size_t kSize = (std::size_t(7) << 20) / 2;  // a few of the reads' slices
  std::string pattern(kSize, '\0');
  for (std::size_t i = 0; i < kSize; ++i) pattern[i] = char((i * 131) >> 7);
  struct Case {
    const char* name;
    std::size_t piece, failAt;
    long fail;
    std::size_t capacity;  // the buffer; the file has kSize bytes
    bool ended;
    std::size_t held;
  };
  const Case cases[] = {
      {"read to its end in odd pieces", 300007, kSize, 0, kSize + 1, true, kSize},
      {"read in whole slices", kSize, kSize, 0, kSize + 1, true, kSize},
      {"a read that fails", 1 << 20, kSize / 2, -1, kSize + 1, false, kSize / 2},
      {"a read that is stopped", 1 << 20, kSize / 3, -2, kSize + 1, false, kSize / 3},
      {"a file that has grown past its buffer", 1 << 20, kSize, 0, kSize - 5, false, kSize - 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Source source{pattern, c.piece, c.failAt, c.fail};
    // The first bytes are in the buffer already, as the feeder's are.
    constexpr std::size_t kFirst = 4;
    std::vector<unsigned char> buffer(c.capacity);
    std::memcpy(buffer.data(), pattern.data(), kFirst);
    source.at = kFirst;
    KAVfileReadAhead reading([&](void* to, std::size_t most) { return source.Read(to, most); }, buffer.data(),
                             kFirst, c.capacity);
    // The counts seen while reading only grow, and the bytes below each
    // are the file's.
    std::size_t seen = kFirst;
    for (bool stopped = false; !stopped;) {
      const std::size_t held = reading.WaitBeyond(seen, stopped);
      ASSERT_GE(held, seen);
      ASSERT_TRUE(stopped || held > seen);
      ASSERT_EQ(std::memcmp(buffer.data(), pattern.data(), held), 0);
      seen = held;
    }
    const KAVfileReadAhead::Outcome outcome = reading.Finish();
    EXPECT_EQ(outcome.held, c.held);
    EXPECT_EQ(outcome.held, seen);
    EXPECT_EQ(outcome.ended, c.ended);
    EXPECT_EQ(outcome.failure, c.fail);
    EXPECT_EQ(outcome.error, c.fail == -1 ? EIO : 0);
  }
}
