// Header reader - the token reader: whitespace-delimited words, classified by the keyword table.
#include <cstring>

#include "IsSpace.h"
#include "PlyTokens.h"
#include "reader/ParserPly.h"

std::int32_t ParserPly::ReadWord() { return TakeWord(true); }

std::int32_t ParserPly::SkipWord() { return TakeWord(false); }

std::int32_t ParserPly::TakeWord(bool keep) {
  // A word that ends inside the input's window is taken from it in place.
  if (inPlaceInput) {
    const char* p = input->Data();
    const char* const end = p + input->Available();
    while (p < end && IsSpace(*p)) ++p;
    const char* const word = p;
    while (p < end && !IsSpace(*p)) ++p;
    if (p != end) {
      const std::size_t length = std::size_t(p - word);
      const std::size_t kept = length < std::size_t(kTokenCapacity) ? length : std::size_t(kTokenCapacity);
      if (keep) {
        std::memcpy(tokenText, word, kept);
        tokenText[kept] = 0;
      }
      tokenLength = std::int32_t(kept);
      tokenEnd = *p;
      input->Advance(std::size_t(p + 1 - input->Data()));
      return tokenLength;
    }
    // The whitespace before the word needs no second look.
    input->Advance(std::size_t(word - input->Data()));
  }
  return ReadWordByBytes();
}

std::int32_t ParserPly::ReadWordByBytes() {
  char c;
  int length = 0;
  // Whitespace before the word is skipped; a byte read once the input is
  // exhausted is never used.
  for (;;) {
    ReadBytes(&c, 1);
    if (Eof()) {
      tokenText[0] = 0;
      tokenLength = 0;
      tokenEnd = 0;
      return 0;
    }
    if (!IsSpace(c)) break;
  }
  // The word runs up to the whitespace byte that ends it, which is consumed
  // and dropped. Bytes beyond the capacity are consumed too, but not kept.
  tokenEnd = 0;
  for (;;) {
    if (length < kTokenCapacity) tokenText[length++] = c;
    ReadBytes(&c, 1);
    if (Eof()) break;
    if (IsSpace(c)) {
      tokenEnd = c;
      break;
    }
  }
  tokenText[length] = 0;
  tokenLength = length;
  return length;
}

std::int32_t ParserPly::ReadToken() {
  ReadWord();
  if (KAVlexeme* keyword = lexemes.Search(tokenText)) return keyword->GetToken();
  // Users see the word as zero-terminated text, so a zero byte ends it here too.
  for (const char* p = tokenText; *p; ++p)
    if ((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z')) return TOKEN_IDENTIFIER;
  return TOKEN_NUMBER;
}

void ParserPly::SkipLine() {
  char c;
  for (;;) {
    ReadBytes(&c, 1);
    if (Eof() || c == '\n') return;
  }
}
