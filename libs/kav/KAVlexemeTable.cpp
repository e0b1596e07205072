// Parser framework - keyword table: words and the token codes they stand for.
#include "KAVlexemeTable.h"

#include <cstring>

KAVlexemeTable::KAVlexemeTable() : firstBytes{0, 0, 0, 0} {}

KAVlexemeTable::~KAVlexemeTable() = default;

void KAVlexemeTable::AddLexeme(const char* word, std::int32_t token) {
  // Searching first keeps each word in the table once; a repeat overwrites its entry in place.
  if (KAVlexeme* known = Search(word)) {
    *known = KAVlexeme(word, token);
    return;
  }
  entries.emplace_back(word, token);
  // Plain char may be signed, and a byte above 127 would then give a negative index.
  unsigned char first = static_cast<unsigned char>(word[0]);
  // For 'e' (101) this sets bit 37 of firstBytes[1].
  firstBytes[first >> 6] |= std::uint64_t(1) << (first & 63);
}

KAVlexeme* KAVlexemeTable::Search(const char* word) {
  unsigned char first = static_cast<unsigned char>(word[0]);
  // A set bit only means some keyword shares the first byte, so the full comparison still decides.
  if (!(firstBytes[first >> 6] & (std::uint64_t(1) << (first & 63)))) return nullptr;
  for (KAVlexeme& entry : entries)
    if (std::strcmp(entry.GetText(), word) == 0) return &entry;
  return nullptr;
}
