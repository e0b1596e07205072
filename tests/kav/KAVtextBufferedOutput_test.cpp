// Tests - the framework's text stream: floats, integers, characters and line ends, silence, and stdio output.
#include "KAVtextBufferedOutput.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

namespace {

// The tests write to the text stream through its operators and compare what arrives, either in
// memory through Text() or in a stdio file read back from its start. The table-driven cases build
// a new output for each value, so Text() holds that value alone. Silence, cleared text and a write
// error outlast a single insertion, so those tests keep writing to the same output to see what
// carries over. The line-end object is shared by the tests.
KAVbufferEol eol;

// %g keeps six significant digits, drops trailing zeros and takes exponent form when the decimal
// exponent is below -4 or at least 6. Hence 123456 stays plain while 1234567 gives 1.23457e+06,
// and 0.0001 stays plain while 0.00001 gives 1e-05.
TEST(KAVtextBufferedOutput, FloatsPrintAsPercentG) {
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {0.0f, "0"},
      {-0.0f, "-0"},
      {1.0f, "1"},
      {1.5f, "1.5"},
      {-2.25f, "-2.25"},
      {0.1f, "0.1"},
      {3.14159274f, "3.14159"},
      {123456.0f, "123456"},
      {1234567.0f, "1.23457e+06"},
      {0.0001f, "0.0001"},
      {0.00001f, "1e-05"},
      {-1e30f, "-1e+30"},
      {std::numeric_limits<float>::max(), "3.40282e+38"},
      {inf, "inf"},
      {-inf, "-inf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    KAVtextBufferedOutput out;
    out << c.value;
    EXPECT_EQ(out.Text(), c.text);
  }
}

// The minimum has no positive counterpart in 32 bits, so a conversion that negates first would
// overflow on it.
TEST(KAVtextBufferedOutput, IntegersPrintInDecimal) {
  const struct {
    std::int32_t value;
    const char* text;
  } cases[] = {
      {0, "0"},
      {7, "7"},
      {-1, "-1"},
      {1000000, "1000000"},
      {std::numeric_limits<std::int32_t>::max(), "2147483647"},
      {std::numeric_limits<std::int32_t>::min(), "-2147483648"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    KAVtextBufferedOutput out;
    out << c.value;
    EXPECT_EQ(out.Text(), c.text);
  }
}

TEST(KAVtextBufferedOutput, TextCharactersAndLineEndsAppendInOrder) {
  KAVtextBufferedOutput out;
  out << "element " << "vertex" << ' ' << std::int32_t(8) << eol;
  // An empty string and a null one both add nothing; the cast gives the null a character pointer
  // type.
  out << "" << static_cast<const char*>(nullptr) << '\t' << 0.5f << eol << eol;
  EXPECT_EQ(out.Text(), "element vertex 8\n\t0.5\n\n");
  out.ClearText();
  EXPECT_EQ(out.Text(), "");
  out << 'x';
  EXPECT_EQ(out.Text(), "x");
}

TEST(KAVtextBufferedOutput, SilentStreamDropsEverything) {
  KAVtextBufferedOutput out;
  EXPECT_FALSE(out.IsSilent());
  out << "a";
  out.SetSilent(true);
  EXPECT_TRUE(out.IsSilent());
  out << "text" << 'c' << 1.5f << std::int32_t(-3) << eol;
  out.Write("raw", 3);
  EXPECT_EQ(out.Text(), "a");
  out.SetSilent(false);
  EXPECT_FALSE(out.IsSilent());
  out << "b" << eol;
  EXPECT_EQ(out.Text(), "ab\n");
}

// The whole content of a stdio stream, read from its start.
std::string Contents(std::FILE* file) {
  // C requires a flush or a reposition between writing a stream and reading it.
  std::fflush(file);
  std::rewind(file);
  std::string text;
  char buffer[256];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
  return text;
}

TEST(KAVtextBufferedOutput, StdioStreamKeepsItsPlaceAmongPrintfLines) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  {
    // The inner scope destroys the output while the file is still open, before its content is
    // read.
    KAVtextBufferedOutput out(file);
    std::fprintf(file, "before\n");
    out << "echo " << std::int32_t(3) << ' ' << 2.5f << eol;
    // This line lands after the echo only if the output has already handed its bytes to the same
    // FILE.
    std::fprintf(file, "between\n");
    out.SetSilent(true);
    out << "hidden" << eol;
    out.SetSilent(false);
    out << "after" << eol;
    EXPECT_EQ(out.Text(), "") << "a stdio stream keeps no text of its own";
  }
  EXPECT_EQ(Contents(file), "before\necho 3 2.5\nbetween\nafter\n");
  std::fclose(file);  // the stream stays the caller's: the output did not close it
}

TEST(KAVtextBufferedOutput, StdioStreamKeepsTheReasonOfAFailedWrite) {
  std::FILE* file = std::fopen("/dev/full", "w");
  if (!file) GTEST_SKIP() << "no /dev/full";
  {
    KAVtextBufferedOutput out(file);
    out << "lost" << eol;
    // A short text can wait in the stdio buffer, so the full device refuses it only once it is
    // flushed.
    out.Flush();
    EXPECT_EQ(out.WriteError(), ENOSPC);
    // Later writes that fail too keep the first reason.
    out << std::string(1 << 16, 'x').c_str() << eol;
    EXPECT_EQ(out.WriteError(), ENOSPC);
  }
  std::fclose(file);

  KAVtextBufferedOutput text;
  text << "kept" << eol;
  text.Flush();
  EXPECT_EQ(text.WriteError(), 0);
}

}  // namespace
