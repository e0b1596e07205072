// Body reader - runs of ASCII vertex and face instances read where they lie in the input's window.
#include "AsciiWords.h"
#include "ElementPlan.h"
#include "VertexArrays.h"
#include "header/plyElement.h"
#include "reader/ParserPly.h"

void ParserPly::TakeWords(const AsciiWords& words) {
  input->Advance(std::size_t(words.Position() - input->Data()));
  tokenLength = words.LastLength();
  tokenEnd = words.LastEnd();
}

std::int32_t ParserPly::ReadAsciiVertices(const VertexPlan& plan, VertexArrays& arrays,
                                          std::int32_t instances) {
  if (!plan.scalars || !inPlaceInput) return 0;
  AsciiWords words(*inPlaceInput);
  AsciiWords taken = words;  // behind the last instance read in full
  const PlanStep* const first = plan.steps.data();
  const PlanStep* const last = first + plan.steps.size();
  // Every step fills its slot in each instance read in full, and no other
  // slot is written: one record serves the whole run.
  VertexRecord vertex;
  std::int32_t done = 0;
  for (; done < instances; ++done) {
    bool read = true;
    for (const PlanStep* step = first; read && step != last; ++step) {
      read = step->action == StepAction::Skip ? words.Skip()
                                              : words.Read(step->type, vertex.values[SlotOf(step->action)]);
    }
    if (!read) break;
    arrays.Add(vertex);
    taken = words;
  }
  TakeWords(taken);
  return done;
}

std::int32_t ParserPly::ReadAsciiFaces(const FacePlan& plan, pFaceList& faces, std::int32_t instances,
                                       std::uint64_t& indicesRead) {
  if (!plan.oneList || !inPlaceInput) return 0;
  AsciiWords words(*inPlaceInput);
  AsciiWords taken = words;  // behind the last instance read in full
  const PlanStep* const steps = plan.steps.data();
  const std::size_t stepCount = plan.steps.size();
  std::int32_t indices[kShortList];
  std::int32_t done = 0;
  for (; done < instances; ++done) {
    std::int32_t n = -1;  // no face
    bool read = true;
    for (std::size_t p = 0; read && p < stepCount; ++p) {
      if (steps[p].action != StepAction::Indices) {
        read = words.Skip();
        continue;
      }
      std::int32_t declared = 0;
      read = words.Read(plan.count.type, declared) && declared <= kShortList;
      // A negative count reads no indices and makes no face.
      for (std::int32_t i = 0; read && i < declared; ++i) {
        indices[i] = 0;
        read = words.Read(plan.itemType, indices[i]);
      }
      n = declared;
    }
    if (!read) break;
    if (n >= 0) {
      indicesRead += std::uint64_t(n);
      if (pFace* face = faces.NewFace(material, n, indices)) faces.AddItem(face);
    }
    taken = words;
  }
  TakeWords(taken);
  return done;
}
