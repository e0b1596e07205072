// Parser framework - the binary parser base: byte input with typed reads in the input's byte order.
#include "KAVbinParser.h"

KAVbinParser::KAVbinParser(KAVtextBufferedOutput* out, KAVappliInterface* application)
    : KAVparser(out, application), binLexer(new KAVbinLexer) {
  lexer = binLexer;
  input = binLexer->GetInput();
}

KAVbinParser::~KAVbinParser() { delete binLexer; }

std::int32_t KAVbinParser::SetInput(entry_ref ref, unsigned char) {
  binLexer->GetInput()->SetProgress(appli);
  return binLexer->Open(ref);
}

void KAVbinParser::SetInputMemory(const void* data, std::size_t size, const char* name) {
  binLexer->OpenMemory(data, size, name);
}
