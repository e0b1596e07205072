// Body reader - runs of ASCII vertex and face instances read where they lie in the input's window.
#include <new>

#include "inplace/AsciiInstance.h"
#include "inplace/AsciiWords.h"
#include "plan/ElementPlan.h"
#include "elements/VertexArrays.h"
#include "header/plyElement.h"
#include "reader/ParserPly.h"
#include "plan/ColumnFill.h"

void ParserPly::TakeWords(const AsciiWords& words) {
  input->Advance(std::size_t(words.Position() - input->Data()));
  tokenLength = words.LastLength();
  tokenEnd = words.LastEnd();
}

std::int32_t ParserPly::ReadAsciiVertices(const VertexPlan& plan, VertexArrays& arrays,
                                          std::int32_t instances) {
  if (!inPlaceInput) return 0;
  const std::int32_t onThreads = ReadAsciiVerticesOnThreads(plan, arrays, instances);
  std::int32_t done = onThreads;
  AsciiWords words(*inPlaceInput);
  AsciiWords taken = words;  // behind the last instance read in full
  const PlanStep* const first = plan.steps.data();
  const PlanStep* const last = first + plan.steps.size();
  // Every step fills its slot in each instance read in full, and no other
  // slot is written: one record serves the whole run.
  VertexRecord vertex;
  const std::size_t base = columnFill ? columnFill->base : 0;
  std::uint64_t items = 0;
  for (; done < instances &&
         ReadAsciiVertex(words, first, last, vertex, columnFill, base + std::size_t(done), items);
       ++done) {
    arrays.Add(vertex);
    taken = words;
  }
  budget.Visit(items);
  // The threads took the words of what they read.
  if (onThreads == 0 || done > onThreads) TakeWords(taken);
  return done;
}

std::int32_t ParserPly::ReadAsciiFaces(const FacePlan& plan, pFaceList& faces, std::int32_t instances,
                                       std::uint64_t& indicesRead) {
  if (plan.indexLists != 1 || !inPlaceInput) return 0;
  const std::int32_t onThreads = ReadAsciiFacesOnThreads(plan, faces, instances, indicesRead);
  std::int32_t done = onThreads;
  AsciiWords words(*inPlaceInput);
  AsciiWords taken = words;  // behind the last instance read in full
  std::int32_t indices[kShortList];
  std::int32_t n;
  const std::size_t base = columnFill ? columnFill->base : 0;
  for (; done < instances &&
         ReadAsciiFace(words, plan, indices, n, columnFill, base + std::size_t(done), indicesRead);
       ++done) {
    if (n >= 0) {
      indicesRead += std::uint64_t(n);
      pFace* face = faces.NewFace(material, n, indices);
      if (!face || !faces.AddItem(face)) throw std::bad_alloc();
    }
    taken = words;
  }
  // The threads took the words of what they read.
  if (onThreads == 0 || done > onThreads) TakeWords(taken);
  return done;
}
