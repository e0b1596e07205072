// Tests - a header whose records cannot be allocated fails the parse as out of memory.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include <gtest/gtest.h>

#include "support/MemoryReader.h"

namespace {

// How many strdup calls succeed before one fails; -1: none fails.
int strdupsBeforeFailure = -1;

// Lets the next n calls succeed and makes the one after fail; -1 disarms.
void FailStrdupAfter(int n) { strdupsBeforeFailure = n; }
// True while the failing call has not come yet.
bool FailureStillAhead() { return strdupsBeforeFailure >= 0; }

}  // namespace

// The C library's strdup, replaced in this test program so that one call
// can fail as it does when the heap is exhausted. The header's records copy
// their names with it.
extern "C" char* strdup(const char* text) noexcept {
  if (strdupsBeforeFailure == 0) {
    strdupsBeforeFailure = -1;
    return nullptr;
  }
  if (strdupsBeforeFailure > 0) --strdupsBeforeFailure;
  const std::size_t size = std::strlen(text) + 1;
  char* copy = static_cast<char*>(std::malloc(size));
  if (copy) std::memcpy(copy, text, size);
  return copy;
}

namespace {

// Two elements and two properties: four names to copy.
const std::string kHeader =
    "ply\nformat binary_little_endian 1.0\nelement vertex 1\nproperty float x\n"
    "element face 1\nproperty list uchar int vertex_indices\nend_header\n";
constexpr int kNames = 4;

// Whatever name fails, the header throws std::bad_alloc, and the records
// it kept before are whole: no record is left without its name.
TEST(HeaderOutOfMemory, AFailedNameCopyThrowsAndLeavesNoRecordWithoutAName) {
  int failures = 0;
  for (int n = 0;; ++n) {
    SCOPED_TRACE("name copy " + std::to_string(n + 1) + " fails");
    MemoryReader in(kHeader);
    FailStrdupAfter(n);
    bool threw = false;
    try {
      in.ReadHeader();
    } catch (const std::bad_alloc&) {
      threw = true;
    }
    const bool failed = !FailureStillAhead();
    FailStrdupAfter(-1);
    EXPECT_EQ(threw, failed);
    if (!failed) break;
    ++failures;
    for (std::int32_t e = 0; e < in.ElementCount(); ++e) {
      ASSERT_NE(in.Element(e).name, nullptr);
      for (std::int32_t p = 0; p < in.Element(e).properties.CountItems(); ++p)
        EXPECT_NE(in.Property(e, p).name, nullptr);
    }
    // The reader reads the next header as if nothing had happened.
    in.Load(kHeader);
    EXPECT_EQ(in.ReadHeader(), STATUS_OK);
    EXPECT_EQ(in.ElementCount(), 2);
  }
  EXPECT_EQ(failures, kNames);
}

// Through the framework: the parse fails with ENOMEM and no scene, whether the
// header ran out of memory while the input was identified or while it was
// parsed, and the output is not left silenced.
TEST(HeaderOutOfMemory, TheParseFailsAsOutOfMemory) {
  for (int n = 0; n < 2 * kNames; ++n) {
    SCOPED_TRACE("name copy " + std::to_string(n + 1) + " fails");
    MemoryReader in(kHeader);
    FailStrdupAfter(n);
    const std::int32_t status = in.reader.Parse();
    EXPECT_FALSE(FailureStillAhead());
    FailStrdupAfter(-1);
    EXPECT_EQ(status, KAV_PARSE_FAILED);
    EXPECT_EQ(in.reader.Failure(), ENOMEM);
    EXPECT_EQ(in.reader.result, nullptr);
    EXPECT_FALSE(in.output.IsSilent());
  }
}

// A header read without an element list held makes one for its records.
TEST(HeaderOutOfMemory, AHeaderReadWithoutAListMakesOne) {
  MemoryReader in(kHeader);
  ASSERT_EQ(in.reader.elements, nullptr);
  EXPECT_EQ(in.reader.ReadHeader(), STATUS_OK);
  EXPECT_EQ(in.ElementCount(), 2);
}

}  // namespace
