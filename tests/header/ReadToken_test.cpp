// Tests - the token reader and the line skipper.
#include <string>

#include <gtest/gtest.h>

#include "PlyTokens.h"
#include "support/MemoryReader.h"

namespace {

// Checks how the reader cuts a byte stream into whitespace-separated words, classes each as a
// keyword, an identifier or a number, and leaves its text in tokenText. The tests wrap literal
// bytes in a MemoryReader and call ReadToken or SkipLine on its reader. Where the stopping point
// matters, NextByte then shows which byte comes next, or -1 at the end of the input. tokenText
// holds the latest word only, so it has to be checked before the next ReadToken.
struct WordCase {
  const char* word;
  std::int32_t token;
};

}  // namespace

TEST(ReadToken, ClassifiesWordsByKeywordThenLetters) {
  const WordCase cases[] = {
      {"ply", TOKEN_PLY},
      {"format", TOKEN_FORMAT},
      {"ascii", TOKEN_ASCII},
      {"binary_big_endian", TOKEN_BINARY_BIG_ENDIAN},
      {"binary_little_endian", TOKEN_BINARY_LITTLE_ENDIAN},
      {"comment", TOKEN_COMMENT},
      {"element", TOKEN_ELEMENT},
      {"property", TOKEN_PROPERTY},
      {"list", TOKEN_LIST},
      {"char", TOKEN_CHAR},
      {"uchar", TOKEN_UCHAR},
      {"short", TOKEN_SHORT},
      {"ushort", TOKEN_USHORT},
      {"int", TOKEN_INT},
      {"uint", TOKEN_UINT},
      {"float", TOKEN_FLOAT},
      {"double", TOKEN_DOUBLE},
      {"end_header", TOKEN_END_HEADER},
      // Words holding an ASCII letter.
      {"1e5", TOKEN_IDENTIFIER},
      {"abc", TOKEN_IDENTIFIER},
      {"x1", TOKEN_IDENTIFIER},
      {"obj_info", TOKEN_IDENTIFIER},
      {"\xe9t\xe9", TOKEN_IDENTIFIER},
      // Sized type names and near-keywords are no keywords.
      {"float32", TOKEN_IDENTIFIER},
      {"int16", TOKEN_IDENTIFIER},
      {"uint32", TOKEN_IDENTIFIER},
      {"PLY", TOKEN_IDENTIFIER},
      {"Float", TOKEN_IDENTIFIER},
      {"plyfile", TOKEN_IDENTIFIER},
      {"end_header_", TOKEN_IDENTIFIER},
      {"in", TOKEN_IDENTIFIER},
      // No letter at all.
      {"12", TOKEN_NUMBER},
      {"-0.5", TOKEN_NUMBER},
      {"+3", TOKEN_NUMBER},
      {"_", TOKEN_NUMBER},
      {"3,5", TOKEN_NUMBER},
      {"\xe9\xff\x80", TOKEN_NUMBER},
  };
  for (const WordCase& c : cases) {
    SCOPED_TRACE(c.word);
    // The trailing " next" makes whitespace end the word, which keeps these cases apart from words
    // cut off by the end of the input.
    MemoryReader in(std::string(c.word) + " next");
    EXPECT_EQ(in.reader.ReadToken(), c.token);
    EXPECT_STREQ(in.reader.tokenText, c.word);
  }
}

TEST(ReadToken, EndOfInputGivesTheEmptyWordAsANumberOnEveryCall) {
  for (const char* bytes : {"", " \t\r\n "}) {
    SCOPED_TRACE(testing::PrintToString(bytes));
    MemoryReader in(bytes);
    // Repeated calls prove that the end is a lasting state. The token alone does not reveal it,
    // since TOKEN_NUMBER is also what real numbers give.
    for (int call = 0; call < 3; ++call) {
      EXPECT_EQ(in.reader.ReadToken(), TOKEN_NUMBER);
      EXPECT_STREQ(in.reader.tokenText, "");
    }
  }
}

TEST(ReadToken, SkipsWhitespaceBeforeTheWord) {
  MemoryReader in(" \t\n\v\f\r  \n\nformat");
  EXPECT_EQ(in.reader.ReadToken(), TOKEN_FORMAT);
  EXPECT_STREQ(in.reader.tokenText, "format");
}

TEST(ReadToken, BytesThatAreNoCLocaleWhitespaceStayInTheWord) {
  // No-break space (0xA0), next line (0x85) and the zero byte split nothing.
  const char bytes[] = "a\xa0" "b\x85" "c\0d e";
  // The explicit length carries the embedded zero byte into the string; without it the copy would
  // stop after the c. The literal is split after each hex escape because the b and c that follow
  // are hex digits and would join the escape.
  MemoryReader in(std::string(bytes, sizeof bytes - 1));
  EXPECT_EQ(in.reader.ReadToken(), TOKEN_IDENTIFIER);
  EXPECT_STREQ(in.reader.tokenText, "a\xa0" "b\x85" "c");
  // The d behind the zero byte was consumed with the first word, although tokenText, read as a C
  // string, ends at the c.
  EXPECT_EQ(in.reader.ReadToken(), TOKEN_IDENTIFIER);
  EXPECT_STREQ(in.reader.tokenText, "e");
}

TEST(ReadToken, ConsumesTheOneWhitespaceByteThatEndsTheWordAndNothingMore) {
  for (char delimiter : {' ', '\t', '\n', '\v', '\f', '\r'}) {
    SCOPED_TRACE(int(delimiter));
    // The delimiter is doubled so that the first one can end the word while the second must still
    // be there to read.
    MemoryReader in(std::string("word") + delimiter + delimiter + "Z");
    EXPECT_EQ(in.reader.ReadToken(), TOKEN_IDENTIFIER);
    EXPECT_EQ(in.NextByte(), static_cast<unsigned char>(delimiter));
    EXPECT_EQ(in.NextByte(), 'Z');
  }
  MemoryReader crlf("end_header\r\nZ");
  EXPECT_EQ(crlf.reader.ReadToken(), TOKEN_END_HEADER);
  // Only the carriage return was taken, so whoever reads on after end_header meets the line feed
  // first.
  EXPECT_EQ(crlf.NextByte(), '\n');
}

TEST(ReadToken, WordEndingAtTheEndOfTheInputComesBackWhole) {
  MemoryReader in("ply end_header");
  EXPECT_EQ(in.reader.ReadToken(), TOKEN_PLY);
  EXPECT_EQ(in.reader.ReadToken(), TOKEN_END_HEADER);
  EXPECT_STREQ(in.reader.tokenText, "end_header");
  EXPECT_EQ(in.NextByte(), -1);
  EXPECT_EQ(in.reader.ReadToken(), TOKEN_NUMBER);
  EXPECT_STREQ(in.reader.tokenText, "");
}

TEST(ReadToken, WordStartingWithAZeroByteIsAnOrdinaryEmptyTextWord) {
  // The length 10 counts the zero byte and the nine characters after it. The letters of "ply"
  // follow the zero byte and do not make the word an identifier.
  MemoryReader in(std::string("\0ply float", 10));
  EXPECT_EQ(in.reader.ReadToken(), TOKEN_NUMBER);
  EXPECT_STREQ(in.reader.tokenText, "");
  // Token and text match those at the end of the input; Eof is what tells the two apart.
  EXPECT_FALSE(in.reader.Eof());
  EXPECT_EQ(in.reader.ReadToken(), TOKEN_FLOAT);
}

TEST(ReadToken, KeepsTheFirst255BytesAndConsumesTheRestOfALongerWord) {
  const std::size_t cap = ParserPly::kTokenCapacity;
  // The word lengths below are written around 255, so a different capacity stops the test here.
  ASSERT_EQ(cap, 255u);
  struct LongWord {
    std::string word;
    std::int32_t token;
  };
  const LongWord cases[] = {
      {std::string(254, '7') + "x", TOKEN_IDENTIFIER},
      {std::string(255, '7'), TOKEN_NUMBER},
      // The letters lie beyond the kept bytes, so they do not count.
      {std::string(255, '7') + "x", TOKEN_NUMBER},
      {std::string(255, '7') + std::string(2000, 'x'), TOKEN_NUMBER},
      {std::string(300, 'a'), TOKEN_IDENTIFIER},
  };
  // With 254 sevens the x is byte 255 and is kept, giving an identifier; with 255 sevens it is
  // byte 256 and is dropped, giving a number.
  for (const LongWord& c : cases) {
    SCOPED_TRACE(c.word.size());
    std::string kept = c.word.substr(0, cap);
    MemoryReader in(c.word + "\tfloat");
    EXPECT_EQ(in.reader.ReadToken(), c.token);
    EXPECT_EQ(std::string(in.reader.tokenText), kept);
    // Getting "float" next shows that the excess bytes did not come back as a second word.
    EXPECT_EQ(in.reader.ReadToken(), TOKEN_FLOAT);

    MemoryReader atEnd(c.word);
    EXPECT_EQ(atEnd.reader.ReadToken(), c.token);
    EXPECT_EQ(std::string(atEnd.reader.tokenText), kept);
    EXPECT_EQ(atEnd.NextByte(), -1);
  }
}

TEST(SkipLine, ReadsThroughTheNextLineFeedOnly) {
  struct LineCase {
    const char* bytes;
    int next;  // the byte read after the skip, -1 for none
  };
  const LineCase cases[] = {
      {"a comment\nZ", 'Z'},
      {"\nZ\n", 'Z'},
      {"\n\nZ", '\n'},
      // A carriage return is an ordinary byte here.
      {"text\r\nZ", 'Z'},
      {"text\rZ", -1},
      {"no line feed", -1},
      {"", -1},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    MemoryReader in(c.bytes);
    // Without a line feed the skip runs to the end of the input: in "text\rZ" the Z is swallowed
    // too, hence -1.
    in.reader.SkipLine();
    EXPECT_EQ(in.NextByte(), c.next);
  }
}
