// Body reader - the "tristrips" element into triangles, which join the faces once the body ends.
#include "ElementPlan.h"
#include "StripTriangles.h"
#include "header/plyElement.h"
#include "reader/ParserPly.h"

ParserPly::ElementRead ParserPly::ReadStrips(StripTriangles& triangles, const plyElement& element) {
  // Index lists are named as the face element names them.
  const ElementPlan plan(element, ElementRole::Faces, format != TOKEN_ASCII);
  budget.Visit(std::uint64_t(element.properties.CountItems()));
  const BodyBudget::Instances instances = budget.ForElement(element.count, plan.instanceBytes, plan.Steps());
  // Instances that consume no input cannot be cut short.
  const bool consumes = plan.instanceBytes > 0;
  const auto visited = [&](ElementRead done) {
    budget.Visit(plan.steps.size() * std::uint64_t(done.read + (done.cut ? 1 : 0)));
    return done;
  };

  for (std::int32_t i = 0; i < instances.toRead; ++i) {
    const std::int32_t before = triangles.Count();
    for (const PlanStep& step : plan.steps) {
      const plyProperty& property = *step.property;
      if (step.action != StepAction::Indices) {
        SkipProperty(property);
        continue;
      }
      std::int32_t declared = 0;
      ReadValue(property.countType, declared);
      // A negative count reads no indices and leaves the strips of an
      // earlier list of the instance, as it leaves a face.
      if (declared < 0) continue;
      const std::int32_t n = budget.ItemsToRead(declared, property.type);
      budget.Visit(std::uint64_t(n));
      // The instance's last list makes its strips.
      triangles.Truncate(before);
      triangles.StartStrip();
      for (std::int32_t k = 0; k < n; ++k) {
        // Each index starts at 0, as a face's does.
        std::int32_t index = 0;
        ReadValue(property.type, index);
        triangles.Add(index);
      }
      if (InputCut()) break;
    }
    if (consumes && InputCut()) {
      triangles.Truncate(before);
      return visited({i, true});
    }
  }
  return visited({instances.toRead, false});
}
