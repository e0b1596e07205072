// Tests - a file input's window enlarged while it is read, its unread bytes kept.
#include <cstdio>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "KAVbinBufferedInput.h"

namespace {

// The letters repeat every 23 bytes, so a window shifted by a few bytes gives different text.
std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = char('a' + i % 23);
  return bytes;
}

TEST(KAVbinBufferedInputReserve, ALargerWindowKeepsTheUnreadBytesAndReadsOnWhole) {
  const std::string bytes = Pattern(5000);
  const std::string path = ::testing::TempDir() + "reserve-" + std::to_string(::getpid()) + ".bin";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
  std::fclose(file);

  KAVbinBufferedInput in;
  // Set before Open. Reading three of the seven bytes then leaves four unread for Reserve to carry
  // over.
  in.SetWindowSize(7);
  ASSERT_EQ(in.Open(path.c_str()), 0) << in.Error();
  std::string back;
  char c;
  for (int i = 0; i < 3 && in.ReadByte(c); ++i) back += c;
  EXPECT_FALSE(in.Want(100)) << "more than the window";
  EXPECT_EQ(in.Available(), 4u);

  EXPECT_TRUE(in.Reserve(1000));
  EXPECT_EQ(in.Available(), 4u);
  // The unread bytes begin at offset 3 of the file, and they must come first in the larger window.
  EXPECT_EQ(std::string(in.Data(), 4), bytes.substr(3, 4));
  EXPECT_EQ(in.Position(), 3u);
  EXPECT_TRUE(in.Want(1000));
  EXPECT_FALSE(in.Want(1001)) << "more than the larger window";
  EXPECT_TRUE(in.Reserve(10)) << "a window never shrinks";
  EXPECT_TRUE(in.Want(1000));
  while (in.ReadByte(c)) back += c;
  // The 5000 bytes are five times the larger window, so this also covers the refills after
  // Reserve.
  EXPECT_EQ(back, bytes);

  // Read again from the start through the larger window.
  ASSERT_TRUE(in.Rewind());
  back.clear();
  while (in.ReadByte(c)) back += c;
  EXPECT_EQ(back, bytes);
  ::unlink(path.c_str());

  // A memory input is one window already.
  in.OpenMemory(bytes.data(), bytes.size());
  // Succeeds although the size asked for exceeds the input, and what is available stays the same.
  EXPECT_TRUE(in.Reserve(1 << 20));
  EXPECT_EQ(in.Available(), bytes.size());
}

}  // namespace
