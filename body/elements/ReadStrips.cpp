// Body reader - the "tristrips" element into triangles, which join the faces once the body ends.
#include "plan/ElementPlan.h"
#include "elements/ReadIndices.h"
#include "elements/StripTriangles.h"
#include "header/plyElement.h"
#include "reader/ParserPly.h"
#include "plan/ColumnFill.h"

ParserPly::ElementRead ParserPly::ReadStrips(StripTriangles& triangles, const plyElement& element) {
  // Index lists are named as the face element names them.
  ElementPlan plan(element, ElementRole::Faces, format != TOKEN_ASCII);
  budget.Visit(std::uint64_t(element.properties.CountItems()));
  const BodyBudget::Instances instances = budget.ForElement(element.count, plan.instanceBytes, plan.Steps());
  ColumnFill fill(*this, ElementIndex(element), plan, instances.room, [](const PlanStep&) { return false; });
  ColumnUse use(columnFill, fill);
  // Instances that consume no input cannot be cut short.
  const bool consumes = plan.instanceBytes > 0;
  const auto visited = [&](ElementRead done) {
    budget.Visit(plan.steps.size() * std::uint64_t(done.read + (done.cut ? 1 : 0)));
    fill.Finish(done.read);
    return done;
  };

  for (std::int32_t i = 0; i < instances.toRead; ++i) {
    const std::int32_t before = triangles.Count();
    fill.Begin();
    for (const PlanStep& step : plan.steps) {
      const plyProperty& property = *step.property;
      if (step.action != StepAction::Indices) {
        ColumnStep(step, [&] { SkipProperty(property); });
        continue;
      }
      const std::uint64_t start = input->Position();
      // The instance's last list makes its strips; a negative count reads
      // no indices and leaves those of an earlier list, as it leaves a face.
      const auto begin = [&](std::int32_t) {
        triangles.Truncate(before);
        triangles.StartStrip();
      };
      const auto take = [&](std::int32_t, std::int32_t index) { triangles.Add(index); };
      const bool read = ReadIndices(property, begin, take);
      if (columnFill && step.column >= 0) columnFill->Mark(step, start, input->Position());
      if (!read) continue;
      if (InputCut()) break;
    }
    if (consumes && InputCut()) {
      triangles.Truncate(before);
      return visited({i, true});
    }
    ColumnsTook(std::size_t(i));
  }
  return visited({instances.toRead, false});
}
