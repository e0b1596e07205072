// Body reader - passing over the instances of an element that is not kept.
#include "ElementPlan.h"
#include "header/plyElement.h"
#include "reader/ParserPly.h"

ParserPly::ElementRead ParserPly::SkipElement(const plyElement& element) {
  const std::int32_t count = element.count > 0 ? element.count : 0;
  const ElementPlan plan(element, ElementRole::Other, format != TOKEN_ASCII);
  budget.Visit(std::uint64_t(element.properties.CountItems()));

  // Every step consumes input, so instances without steps leave nothing to
  // pass over, and cost nothing however many they are.
  if (plan.steps.empty()) return {budget.InstancesThatFit(count, 0), false};

  // Binary instances without lists all have the same width: pass over them
  // in one skip, or over the rest of the input when it cannot hold them.
  if (inPlaceInput && plan.fixedWidth > 0) {
    const std::int64_t width = std::int64_t(plan.fixedWidth);
    const std::int32_t whole = budget.InstancesThatFit(count, width);
    const bool cut = whole < count;
    SkipBytes(cut ? std::int64_t(BytesLeft()) : width * count);
    budget.Visit(1);
    return {whole, cut};
  }

  std::int32_t i = 0;
  while (i < count) {
    for (const PlanStep& step : plan.steps) SkipProperty(*step.property);
    if (InputCut()) break;
    ++i;
  }
  // Every instance passed over, and the one the input ends in, took every step.
  const bool cut = i < count;
  budget.Visit(plan.steps.size() * std::uint64_t(i + (cut ? 1 : 0)));
  return {i, cut};
}
