// Parser framework - the lexer of binary parsers: owns the buffered byte input.
#include "KAVbinLexer.h"

KAVbinLexer::KAVbinLexer() : input(new KAVbinBufferedInput) {}

KAVbinLexer::~KAVbinLexer() { delete input; }

int KAVbinLexer::Open(const entry_ref& ref) {
  inputName = ref.LeafName();
  if (ref.IsStandardInput()) return input->OpenStandardInput();
  return input->Open(ref.path.c_str());
}

void KAVbinLexer::OpenMemory(const void* data, std::size_t size, const char* name) {
  inputName = name ? name : "";
  input->OpenMemory(data, size);
}

bool KAVbinLexer::Rewind() { return input->Rewind(); }
