// Body reader - whole ASCII vertex and face instances read where they lie in the input's window.
#include "AsciiWords.h"
#include "ElementPlan.h"
#include "header/plyElement.h"
#include "reader/ParserPly.h"

namespace {

// Longer lists take the word reads, with their bounds on what a count may
// make the reader store.
constexpr std::int32_t kShortList = 64;

}  // namespace

void ParserPly::TakeWords(const AsciiWords& words) {
  input->Advance(std::size_t(words.Position() - input->Data()));
  tokenLength = words.LastLength();
  tokenEnd = words.LastEnd();
}

bool ParserPly::ReadAsciiVertexInPlace(const VertexPlan& plan, const plyElement& element, pPoint3& point) {
  if (!plan.scalars || !input) return false;
  AsciiWords words(*input);
  pPoint3 read = point;
  for (std::int32_t i = 0; i < element.properties.CountItems(); ++i) {
    const std::int32_t type = element.properties[i]->type;
    bool taken;
    switch (plan.roles[std::size_t(i)]) {
      case PropertyRole::X:
        taken = words.Read(type, read.x);
        break;
      case PropertyRole::Y:
        taken = words.Read(type, read.y);
        break;
      case PropertyRole::Z:
        taken = words.Read(type, read.z);
        break;
      default:
        taken = words.Skip();
        break;
    }
    if (!taken) return false;
  }
  TakeWords(words);
  point = read;
  return true;
}

bool ParserPly::ReadAsciiFaceInPlace(const FacePlan& plan, const plyElement& element, pFaceList& faces) {
  if (!plan.oneList || !input) return false;
  AsciiWords words(*input);
  std::int32_t indices[kShortList];
  std::int32_t n = -1;  // no face
  for (std::int32_t p = 0; p < element.properties.CountItems(); ++p) {
    if (plan.roles[std::size_t(p)] != PropertyRole::Indices) {
      if (!words.Skip()) return false;
      continue;
    }
    const plyProperty& property = *element.properties[p];
    std::int32_t declared = 0;
    if (!words.Read(property.countType, declared) || declared > kShortList) return false;
    // A negative count reads no indices and makes no face.
    for (std::int32_t i = 0; i < declared; ++i) {
      indices[i] = 0;
      if (!words.Read(property.type, indices[i])) return false;
    }
    n = declared;
  }
  TakeWords(words);
  if (n >= 0)
    if (pFace* face = faces.NewFace(material, n, indices)) faces.AddItem(face);
  return true;
}
