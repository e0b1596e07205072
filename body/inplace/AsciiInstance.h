// Body reader - one plain ASCII vertex or face instance taken from a walk of the window's words.
#pragma once

#include <cstdint>

#include "inplace/AsciiWords.h"
#include "plan/BodyBudget.h"
#include "plan/ElementPlan.h"
#include "elements/VertexArrays.h"

// Reads the words of one vertex instance into the slots its steps name;
// false, with `words` and the slots part-way, when a word is not plain or
// the walk ends first. The plan's steps are all scalars.
inline bool ReadAsciiVertex(AsciiWords& words, const PlanStep* first, const PlanStep* last,
                            VertexRecord& vertex) {
  for (const PlanStep* step = first; step != last; ++step) {
    const bool read = step->action == StepAction::Skip
                          ? words.Skip()
                          : words.Read(step->type, vertex.values[SlotOf(step->action)]);
    if (!read) return false;
  }
  return true;
}

// Reads the words of one face instance whose one list is its index list:
// `n` becomes the list's count, and its indices fill `indices` (room for
// kShortList). False, as above, and for a list longer than kShortList, which
// the general path reads.
inline bool ReadAsciiFace(AsciiWords& words, const FacePlan& plan, std::int32_t* indices, std::int32_t& n) {
  n = -1;  // no face
  for (const PlanStep& step : plan.steps) {
    if (step.action != StepAction::Indices) {
      if (!words.Skip()) return false;
      continue;
    }
    std::int32_t declared = 0;
    if (!words.Read(plan.count.type, declared) || declared > kShortList) return false;
    // A negative count reads no indices and makes no face.
    for (std::int32_t i = 0; i < declared; ++i) {
      indices[i] = 0;
      if (!words.Read(plan.itemType, indices[i])) return false;
    }
    n = declared;
  }
  return true;
}
