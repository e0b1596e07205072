// Parser framework - the lexer of binary parsers: owns the buffered byte input.
#pragma once

#include "KAVbinBufferedInput.h"
#include "KAVlexer.h"
#include "entry_ref.h"

class KAVbinLexer : public KAVlexer {
public:
  KAVbinLexer();
  ~KAVbinLexer() override;

  // The byte input; the lexer owns it for its whole life.
  KAVbinBufferedInput* GetInput() const { return input; }

  // Binds a file; 0 or an errno value (the reason in GetInput()->Error()).
  int Open(const entry_ref& ref);
  // Binds a copy of the given bytes under the given name.
  void OpenMemory(const void* data, std::size_t size, const char* name);

  bool Rewind() override;

private:
  KAVbinBufferedInput* input;
};
