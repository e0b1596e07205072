// Body reader - one plain ASCII vertex or face instance taken from a walk of the window's words.
#pragma once

#include <cstdint>

#include "inplace/AsciiWords.h"
#include "plan/BodyBudget.h"
#include "plan/ElementPlan.h"
#include "elements/VertexArrays.h"
#include "plan/ColumnFill.h"
#include "header/plyProperty.h"

// Passes over the words of a list the scene does not take: its count word,
// when it spells a plain integer, and that many words; `items` grows by the
// items passed. False when the count is not plain (or of a floating-point
// type) or the walk ends first.
inline bool SkipAsciiList(AsciiWords& words, const plyProperty& property, std::uint64_t& items) {
  std::int32_t count = 0;
  if (property.countType == TOKEN_FLOAT || property.countType == TOKEN_DOUBLE ||
      !words.Read(property.countType, count))
    return false;
  // A negative count holds no items.
  for (std::int32_t i = 0; i < count; ++i)
    if (!words.Skip()) return false;
  if (count > 0) items += std::uint64_t(count);
  return true;
}

// Reads the words of one vertex instance into the slots its steps name, and
// hands the words of each scalar step with a document column of its own to
// `fill` (when there is one) as instance `index` as it walks them; its lists
// of the document's own, once the whole instance is read, to the columns or
// to `stage` (see ColumnFill::AsciiInstance, which may throw
// std::bad_alloc). `items` grows by the list items passed over. False, with
// `words`, the slots and the scalar columns part-way, when a word is not
// plain or the walk ends first: whoever reads the instance then fills its
// columns anew (each scalar instance's value has a place of its own, and
// no list has been added to).
inline bool ReadAsciiVertex(AsciiWords& words, const PlanStep* first, const PlanStep* last,
                            VertexRecord& vertex, ColumnFill* fill, std::size_t index, std::uint64_t& items,
                            ColumnStage* stage = nullptr) {
  const char* const start = words.Position();
  std::uint64_t passed = 0;
  for (const PlanStep* step = first; step != last; ++step) {
    const char* const begin = words.Position();
    if (step->property->IsList()) {
      // Only lists passed over have steps: a coordinate list is refused.
      if (!SkipAsciiList(words, *step->property, passed)) return false;
      continue;
    }
    const bool read = step->action == StepAction::Skip
                          ? words.Skip()
                          : words.Read(step->type, vertex.values[SlotOf(step->action)]);
    if (!read) return false;
    if (fill && step->column >= 0) fill->AsciiStepWords(*step, index, begin, words.Position(), words.End());
  }
  if (fill && fill->Lists()) fill->AsciiInstance(index, start, words.Position(), words.End(), stage, false);
  items += passed;
  return true;
}

// Reads the words of one face instance whose one index list makes its face:
// `n` becomes the list's count, and its indices fill `indices` (room for
// kShortList); every other step, lists too, is passed over, `items` growing
// by the list items passed. False, as above, and for an index list longer
// than kShortList, which the general path reads. The columns of its own are
// filled once the whole instance is read (to `stage` for its lists, as
// above): a list column grows by each instance handed to it.
inline bool ReadAsciiFace(AsciiWords& words, const FacePlan& plan, std::int32_t* indices, std::int32_t& n,
                          ColumnFill* fill, std::size_t index, std::uint64_t& items,
                          ColumnStage* stage = nullptr) {
  n = -1;  // no face
  const char* const start = words.Position();
  std::uint64_t passed = 0;
  for (const PlanStep& step : plan.steps) {
    if (step.action != StepAction::Indices) {
      if (step.property->IsList() ? !SkipAsciiList(words, *step.property, passed) : !words.Skip()) return false;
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
  if (fill) fill->AsciiInstance(index, start, words.Position(), words.End(), stage);
  items += passed;
  return true;
}
