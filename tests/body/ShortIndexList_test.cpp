// Tests - an index list taken in its commonest layout at once agrees with the words read one by one.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PlyTokens.h"
#include "inplace/AsciiWords.h"

namespace {

// What the words of one index list leave: the indices, where the walk
// stands, and the last word's kept length and the whitespace byte behind it.
struct Taken {
  std::vector<std::int32_t> indices;
  std::ptrdiff_t position;
  std::int32_t lastLength;
  char lastEnd;
};

Taken WordByWord(const std::string& text, std::int32_t countType, std::int32_t itemType) {
  AsciiWords words(text.data(), text.data() + text.size());
  std::int32_t n = 0;
  Taken taken{};
  EXPECT_TRUE(words.Read(countType, n));
  for (std::int32_t i = 0; i < n; ++i) {
    std::int32_t index = 0;
    EXPECT_TRUE(words.Read(itemType, index));
    taken.indices.push_back(index);
  }
  taken.position = words.Position() - text.data();
  taken.lastLength = words.LastLength();
  taken.lastEnd = words.LastEnd();
  return taken;
}

struct ListCase {
  const char* line;
  bool quick;  // taken at once; otherwise left to the word reads
};

const ListCase cases[] = {
    {"3 0 1 2\n", true},
    {"3 34724 35074 34725\n", true},
    {"4 9 8 7 6\n", true},
    {"0\n", true},
    {"9 1 2 3 4 5 6 7 8 9\n", true},
    {"3 1\t2\r3\n", true},  // any whitespace byte ends a word
    {"   3 1 2 3\n", true},  // whitespace before the count is passed over
    {"3 1 2 3\r\n", true},  // the line feed is left to the next word's skip
    {"3 9999999 0 1\n", true},
    {"3 007 08 0\n", true},
    {"3 99999999 0 1\n", false},  // eight digits may go on
    {"3 1  2 3\n", false},
    {"3 -1 2 3\n", false},
    {"3 +1 2 3\n", false},
    {"10 1 2 3 4 5 6 7 8 9 10\n", false},
    {"3 1 2x 3\n", false},
    {"3 1.5 2 3\n", false},
};

// Text after the list, so that the quick read finds the reach it needs;
// none where the case tests the text's end.
const std::string room(AsciiWords::kListReach, ' ');

TEST(ShortIndexList, AgreesWithTheWordReadsOrLeavesThemTheWords) {
  for (std::int32_t countType : {TOKEN_UCHAR, TOKEN_INT}) {
    for (std::int32_t itemType : {TOKEN_INT, TOKEN_UINT}) {
      for (const ListCase& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string text = std::string(c.line) + "7 " + room;
        AsciiWords quick(text.data(), text.data() + text.size());
        std::int32_t indices[9] = {};
        std::int32_t n = -1;
        const bool took = quick.ReadShortIndexList(indices, n);
        EXPECT_EQ(took, c.quick);
        if (!took) {
          EXPECT_EQ(quick.Position(), text.data()) << "nothing is taken";
          continue;
        }
        const Taken want = WordByWord(text, countType, itemType);
        EXPECT_EQ(std::vector<std::int32_t>(indices, indices + n), want.indices);
        EXPECT_EQ(quick.Position() - text.data(), want.position);
        EXPECT_EQ(quick.LastLength(), want.lastLength);
        EXPECT_EQ(quick.LastEnd(), want.lastEnd);
      }
    }
  }
}

TEST(ShortIndexList, NearTheTextsEndTheWordsAreReadOneByOne) {
  const std::string text = "3 0 1 2\n" + std::string(AsciiWords::kListReach - 9, ' ');
  AsciiWords words(text.data(), text.data() + text.size());
  std::int32_t indices[9];
  std::int32_t n;
  EXPECT_FALSE(words.ReadShortIndexList(indices, n));
  EXPECT_EQ(words.Position(), text.data());
}

}  // namespace
