// Body reader - one plain ASCII vertex or face instance taken from a walk of the window's words.
#pragma once

#include <cstdint>

#include "inplace/AsciiWords.h"
#include "plan/BodyBudget.h"
#include "plan/ElementPlan.h"
#include "elements/VertexArrays.h"
#include "plan/ColumnFill.h"

// Reads the words of one vertex instance into the slots its steps name,
// and hands the words of each step with a document column of its own to
// `fill` (when there is one) as instance `index`; false, with `words`, the
// slots and the columns part-way, when a word is not plain or the walk ends
// first (whoever reads the instance then fills its columns anew: the
// plan's steps are all scalars, each instance's value in a place of its
// own).
inline bool ReadAsciiVertex(AsciiWords& words, const PlanStep* first, const PlanStep* last,
                            VertexRecord& vertex, ColumnFill* fill, std::size_t index) {
  for (const PlanStep* step = first; step != last; ++step) {
    const char* const begin = words.Position();
    const bool read = step->action == StepAction::Skip
                          ? words.Skip()
                          : words.Read(step->type, vertex.values[SlotOf(step->action)]);
    if (!read) return false;
    if (fill && step->column >= 0) fill->AsciiStepWords(*step, index, begin, words.Position(), words.End());
  }
  return true;
}

// Reads the words of one face instance whose one list is its index list:
// `n` becomes the list's count, and its indices fill `indices` (room for
// kShortList). False, as above, and for a list longer than kShortList, which
// the general path reads. The columns of its own are filled once the whole
// instance is read: a list column grows by each instance handed to it.
inline bool ReadAsciiFace(AsciiWords& words, const FacePlan& plan, std::int32_t* indices, std::int32_t& n,
                          ColumnFill* fill, std::size_t index) {
  n = -1;  // no face
  const char* const start = words.Position();
  for (const PlanStep& step : plan.steps) {
    if (step.action != StepAction::Indices) {
      if (!words.Skip()) return false;
      continue;
    }
    std::int32_t declared = 0;
    if (plan.integerWords && words.ReadShortIndexList(indices, declared)) {
      n = declared;
      continue;
    }
    if (!words.Read(plan.count.type, declared) || declared > kShortList) return false;
    // A negative count reads no indices and makes no face.
    for (std::int32_t i = 0; i < declared; ++i) {
      indices[i] = 0;
      if (!words.Read(plan.itemType, indices[i])) return false;
    }
    n = declared;
  }
  if (fill) fill->AsciiInstance(index, start, words.Position(), words.End());
  return true;
}
