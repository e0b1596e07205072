// PLY reader - the reader object: construction, destruction and the hooks.
#include "ParserPly.h"

#include <new>

#include "header/PlyKeywords.h"
#include "header/plyElement.h"

KAVbufferEol ParserPly::endLine;

ParserPly::ParserPly(KAVtextBufferedOutput* out, KAVappliInterface* application)
    : KAVbinParser(out, application), CorvelParser(), elements(nullptr), currentElement(nullptr),
      material(nullptr), format(0), version(0), tokenText{}, budget(input), inPlace(true), tokenEnd(0),
      tokenLength(0) {
  for (int i = 0; i < 8; ++i) typeNames[i] = plyTypeNames[i];
  FillPlyKeywords(lexemes);
}

ParserPly::~ParserPly() {
  ReleaseElements();
  delete static_cast<pScene*>(result);
  result = nullptr;
}

void ParserPly::ReleaseElements() {
  delete elements;
  elements = nullptr;
  currentElement = nullptr;
}

bool ParserPly::NewElements() {
  ReleaseElements();
  elements = new (std::nothrow) CorvelPtrArray<plyElement*>(8, 4);
  return elements != nullptr;
}

std::int32_t ParserPly::Restart() {
  Reset();
  return STATUS_OK;
}

std::int32_t ParserPly::Identify() {
  bool wasSilent = output->IsSilent();
  output->SetSilent(true);
  std::int32_t status = NewElements() && ReadHeader() == STATUS_OK ? STATUS_OK : STATUS_NOT_PLY;
  output->SetSilent(wasSilent);
  ReleaseElements();
  return status;
}

void ParserPly::Finish() {}
