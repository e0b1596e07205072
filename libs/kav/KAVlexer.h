// Parser framework - the lexer base: the named source a parser reads from.
#pragma once

#include <string>

// A lexer stands for one bound input: it knows the input's name and can take
// the input back to its first byte.
class KAVlexer {
public:
  KAVlexer() = default;
  virtual ~KAVlexer();
  KAVlexer(const KAVlexer&) = delete;
  KAVlexer& operator=(const KAVlexer&) = delete;

  // The input's name: the leaf name of the bound file, or the name given to a
  // memory input. Empty before any input is bound.
  const char* GetInputName() const { return inputName.c_str(); }

  // Takes the input back to its first byte; false when it cannot.
  virtual bool Rewind() = 0;

protected:
  std::string inputName;
};
