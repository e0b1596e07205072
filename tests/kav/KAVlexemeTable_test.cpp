// Tests - the framework's keyword table: entering words, searching them, replacing a code.
#include "KAVlexemeTable.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// "element" and "end_header" share their first letter, so a search that stopped at the entry
// chosen by the first byte could not tell them apart; the whole word has to match.
TEST(KAVlexemeTable, SearchFindsOnlyExactWords) {
  KAVlexemeTable table;
  table.AddLexeme("element", 3);
  table.AddLexeme("end_header", 4);
  table.AddLexeme("property", 5);

  KAVlexeme* hit = table.Search("end_header");
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->GetToken(), 4);
  EXPECT_STREQ(hit->GetText(), "end_header");
  ASSERT_NE(table.Search("element"), nullptr);
  EXPECT_EQ(table.Search("element")->GetToken(), 3);

  // The misses sit close to stored words: "elem" is cut short, "elements" runs on and "Element"
  // differs only in case. The empty word has no first letter to look up and must still give null.
  for (const char* miss : {"elem", "elements", "Element", "ELEMENT", "end", "e", "", "x", "1.5", "-3"}) {
    SCOPED_TRACE(std::string("word \"") + miss + "\"");
    EXPECT_EQ(table.Search(miss), nullptr);
  }
}

TEST(KAVlexemeTable, AddingAKnownWordReplacesItsCode) {
  KAVlexemeTable table;
  table.AddLexeme("float", 10);
  table.AddLexeme("double", 11);
  // The second "float" changes 10 to 20 in place, so the count stays at 2 and "double" keeps 11.
  table.AddLexeme("float", 20);
  EXPECT_EQ(table.CountLexemes(), 2);
  ASSERT_NE(table.Search("float"), nullptr);
  EXPECT_EQ(table.Search("float")->GetToken(), 20);
  EXPECT_EQ(table.Search("double")->GetToken(), 11);
}

TEST(KAVlexemeTable, WordsMayBeginWithAnyByte) {
  // Every first byte, including those above 127, selects its own entry.
  KAVlexemeTable table;
  // Byte 0 is left out because it would end the word. Where char is signed, byte 200 becomes -56,
  // which must not be used as an index as it stands.
  for (int b = 1; b < 256; ++b) {
    const char word[] = {static_cast<char>(b), 'k', '\0'};
    table.AddLexeme(word, b);
  }
  EXPECT_EQ(table.CountLexemes(), 255);
  for (int b = 1; b < 256; ++b) {
    SCOPED_TRACE("first byte " + std::to_string(b));
    const char word[] = {static_cast<char>(b), 'k', '\0'};
    const char other[] = {static_cast<char>(b), 'q', '\0'};
    KAVlexeme* hit = table.Search(word);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->GetToken(), b);
    EXPECT_EQ(table.Search(other), nullptr);
  }
}

TEST(KAVlexemeTable, EmptyTableFindsNothing) {
  KAVlexemeTable table;
  EXPECT_EQ(table.CountLexemes(), 0);
  EXPECT_EQ(table.Search("ply"), nullptr);
  EXPECT_EQ(table.Search(""), nullptr);
}

}  // namespace
