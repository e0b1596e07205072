// Parser framework - keyword table: words and the token codes they stand for.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One keyword and its token code.
class KAVlexeme {
public:
  KAVlexeme(const char* word, std::int32_t token) : text(word), token(token) {}
  std::int32_t GetToken() const { return token; }
  const char* GetText() const { return text.c_str(); }

private:
  std::string text;
  std::int32_t token;
};

// A small table of keywords, searched by exact, case-sensitive match.
// Words whose first byte starts no keyword are rejected by one bit test, so
// searching numbers costs next to nothing.
class KAVlexemeTable {
public:
  KAVlexemeTable();
  ~KAVlexemeTable();

  // Enters a word with its token code; a word already present takes the new code.
  // Pointers returned by Search stay valid until the next AddLexeme.
  void AddLexeme(const char* word, std::int32_t token);
  // The entry for the zero-terminated word, or null.
  KAVlexeme* Search(const char* word);
  std::int32_t CountLexemes() const { return std::int32_t(entries.size()); }

private:
  std::vector<KAVlexeme> entries;
  std::uint64_t firstBytes[4];  // bit b set: some keyword begins with byte b
};
