// Body reader - passing over the data of a property that is not kept.
#include "header/PlyTokens.h"
#include "header/plyProperty.h"
#include "reader/ParserPly.h"

void ParserPly::SkipProperty(const plyProperty& property) {
  // A count that reads nothing, or spells no number, is 0 items.
  std::int32_t count = 0;
  if (format == TOKEN_ASCII) {
    // A scalar is one word; a list is its count word and that many item words.
    if (!property.IsList()) {
      SkipWord();
      return;
    }
    ReadValue(property.countType, count);
    // Once the input is exhausted no words are left to pass, however many
    // the count claims; the word found missing tells the caller so.
    std::int32_t i = 0;
    while (i < count && SkipWord() != 0) ++i;
    budget.Visit(std::uint64_t(i));
    return;
  }

  if (!property.IsList()) {
    SkipBytes(TypeSize(property.type));
    return;
  }
  ReadValue(property.countType, count);
  SkipBytes(ListSize(property, count));
}
