// Body reader - passing over the instances of an element that is not kept.
#include <algorithm>
#include <cstring>
#include <vector>

#include "plan/ElementPlan.h"
#include "header/plyElement.h"
#include "reader/ParserPly.h"
#include "plan/ColumnFill.h"

ParserPly::ElementRead ParserPly::SkipElement(const plyElement& element) {
  const std::int32_t count = element.count > 0 ? element.count : 0;
  ElementPlan plan(element, ElementRole::Other, format != TOKEN_ASCII);
  budget.Visit(std::uint64_t(element.properties.CountItems()));
  // The document keeps what is asked of the element, as the scene's
  // elements do; with nothing asked, the element is passed over as before.
  const std::int32_t room = budget.InstancesThatFit(count, plan.instanceBytes);
  ColumnFill fill(*this, ElementIndex(element), plan, room, [](const PlanStep&) { return false; });
  ColumnUse use(columnFill, fill);
  const auto kept = [&](ElementRead done) {
    fill.Finish(done.read);
    return done;
  };

  // Every step consumes input, so instances without steps leave nothing to
  // pass over, and cost nothing however many they are.
  if (plan.steps.empty()) return kept({budget.InstancesThatFit(count, 0), false});

  // Binary instances without lists all have the same width: pass over them
  // in one skip, or over the rest of the input when it cannot hold them.
  // Values the document keeps are read ahead of the skip, where the bytes
  // lie in the input, a stretch at a time.
  if (inPlaceInput && plan.fixedWidth > 0) {
    const std::int64_t width = std::int64_t(plan.fixedWidth);
    const std::int32_t whole = budget.InstancesThatFit(count, width);
    const bool cut = whole < count;
    if (columnFill) {
      const std::size_t stretch = std::max<std::size_t>(1, (std::size_t(1) << 20) / plan.fixedWidth);
      std::vector<char> bytes(stretch * plan.fixedWidth);
      const std::uint64_t start = input->Position();
      for (std::size_t k = 0; k < std::size_t(whole); k += stretch) {
        const std::size_t n = std::min<std::size_t>(stretch, std::size_t(whole) - k);
        const std::size_t wanted = n * plan.fixedWidth;
        const std::size_t got = input->ReadAt(start + k * plan.fixedWidth, bytes.data(), wanted);
        // Bytes that cannot be read are 0 here; the skip below meets the failure.
        if (got < wanted) std::memset(bytes.data() + got, 0, wanted - got);
        fill.FixedRun(k, n, bytes.data());
      }
    }
    SkipBytes(cut ? std::int64_t(BytesLeft()) : width * count);
    budget.Visit(1);
    return kept({whole, cut});
  }

  std::int32_t i = 0;
  while (i < count) {
    fill.Begin();
    for (const PlanStep& step : plan.steps) ColumnStep(step, [&] { SkipProperty(*step.property); });
    if (InputCut()) break;
    ColumnsTook(std::size_t(i));
    ++i;
  }
  // Every instance passed over, and the one the input ends in, took every step.
  const bool cut = i < count;
  budget.Visit(plan.steps.size() * std::uint64_t(i + (cut ? 1 : 0)));
  return kept({i, cut});
}
