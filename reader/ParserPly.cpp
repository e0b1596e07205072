// PLY reader - the reader object: construction, destruction and the hooks.
#include "ParserPly.h"

#include "header/PlyKeywords.h"
#include "header/plyElement.h"

KAVbufferEol ParserPly::endLine;

ParserPly::ParserPly(KAVtextBufferedOutput* out, KAVappliInterface* application)
    : KAVbinParser(out, application), CorvelParser(), elements(nullptr), currentElement(nullptr),
      material(nullptr), format(0), version(0), tokenText{}, budget(input), inPlaceInput(input), tokenEnd(0),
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

void ParserPly::NewElements() {
  ReleaseElements();
  elements = new CorvelPtrArray<plyElement*>(8, 4);
  document = ostrel::PlyDocument::Make();
  declarations = 0;
}

std::int32_t ParserPly::Restart() {
  Reset();
  return STATUS_OK;
}

std::int32_t ParserPly::Identify() {
  // The output is given back its voice, and the records are released, also
  // when the header runs out of memory and the exception leaves.
  struct Silenced {
    ParserPly& reader;
    bool wasSilent;
    ~Silenced() {
      reader.output->SetSilent(wasSilent);
      reader.ReleaseElements();
    }
  } silenced{*this, output->IsSilent()};
  output->SetSilent(true);
  NewElements();
  return ReadHeader() == STATUS_OK ? STATUS_OK : STATUS_NOT_PLY;
}

void ParserPly::Finish() {}
