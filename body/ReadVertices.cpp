// Body reader - the "vertex" element into the points of the scene object and their attributes.
#include <algorithm>

#include "ElementPlan.h"
#include "FixedVertexLayout.h"
#include "ReadBinaryValue.h"
#include "VertexArrays.h"
#include "ColumnFill.h"
#include "header/plyElement.h"
#include "reader/ParserPly.h"

namespace {

// Whether the scene's points hold the step's values as the file has them:
// a float coordinate that gives its point that value (the last of its axis).
bool SharesPoint(const VertexPlan& plan, const PlanStep& step) {
  if (step.type != TOKEN_FLOAT || SlotOf(step.action) < 0 || SlotOf(step.action) > 2) return false;
  const PlanStep* last = nullptr;
  for (const PlanStep& other : plan.steps)
    if (other.action == step.action) last = &other;
  return last == &step;
}

}  // namespace

ParserPly::ElementRead ParserPly::ReadVertices(pObject& object, const plyElement& element) {
  VertexPlan plan(element, format != TOKEN_ASCII);
  // The points are replaced: columns that view them take copies first.
  DetachSharedColumns();
  budget.Visit(std::uint64_t(element.properties.CountItems()));
  // Room for every point the input can hold: a complete file is sized once,
  // exactly, and never grows. Instances that consume input stop at the end
  // of it; those that do not are taken from the body's allowance.
  const BodyBudget::Instances instances = budget.ForElement(element.count, plan.instanceBytes, plan.Steps());
  VertexArrays arrays(object, plan, instances.room);
  // Every attribute array ends with one item per point, whatever way the
  // reader leaves.
  struct Finished {
    VertexArrays& arrays;
    ~Finished() { arrays.Finish(); }
  } finished{arrays};
  ColumnFill fill(*this, ElementIndex(element), plan, instances.room,
                  [&](const PlanStep& step) { return SharesPoint(plan, step); });
  ColumnUse use(columnFill, fill);
  // The document holds what was read; float coordinates view the points.
  const auto kept = [&](ElementRead done) {
    fill.Finish(done.read);
    const auto* points = reinterpret_cast<const unsigned char*>(arrays.points.GetItems());
    for (const PlanStep& step : plan.steps) {
      if (step.column >= 0 || !SharesPoint(plan, step)) continue;
      const std::int32_t p = fill.PropertyOf(step);
      if (p < 0 || !points || !fill.Kept(p)) continue;
      fill.Column(p).ShareScalars(points + std::size_t(SlotOf(step.action)) * sizeof(float), sizeof(float),
                                  sizeof(pPoint3), std::size_t(arrays.points.CountItems()));
    }
    return done;
  };
  const std::int32_t toRead = instances.toRead;
  if (toRead == 0) return kept({0, false});

  // A coordinate that is a list reads nothing: it is refused once, as the
  // first instance would meet it, not again for every instance.
  for (const plyProperty* list : plan.refused) {
    float unused = 0;
    ReadProperty(*list, unused);
  }
  budget.Visit(plan.refused.size());

  // Instances without steps read nothing and cannot be cut short.
  if (plan.steps.empty()) {
    for (std::int32_t i = 0; i < toRead; ++i) arrays.Add(VertexRecord());
    budget.Visit(std::uint64_t(toRead));
    return kept({toRead, false});
  }

  // Every instance read, and the one the input ends in, takes every step.
  const auto visited = [&](ElementRead done) {
    budget.Visit(plan.steps.size() * std::uint64_t(done.read + (done.cut ? 1 : 0)));
    return kept(done);
  };
  std::int32_t i = 0;
  if (inPlaceInput && plan.fixedWidth > 0) {
    fill.base = 0;
    i = ReadParallelVertices(plan, arrays, toRead);
    fill.base = std::size_t(i);
    i += ReadFixedVertices(plan, arrays, toRead - i);
  }
  const bool ascii = inPlaceInput && format == TOKEN_ASCII;
  // Binary instances with lists are walked in place, as many as the window
  // holds in a row; the one that stops them takes the general path below.
  const bool walked = inPlaceInput && !ascii && plan.fixedWidth == 0;
  for (; i < toRead; ++i) {
    fill.base = std::size_t(i);
    if (walked) {
      i += ReadWalkedVertices(plan, arrays, toRead - i);
      if (i == toRead) break;
    }
    // Runs of plain ASCII instances are read in place; the one that stops a
    // run takes the general path below.
    fill.base = std::size_t(i);
    if (ascii) {
      i += ReadAsciiVertices(plan, arrays, toRead - i);
      if (i == toRead) break;
    }
    VertexRecord vertex;
    fill.Begin();
    ReadVertex(plan, vertex);
    // An instance cut short adds neither a point nor an attribute.
    if (InputCut()) return visited({i, true});
    arrays.Add(vertex);
    ColumnsTook(std::size_t(i));
  }
  return visited({toRead, false});
}

void ParserPly::ReadVertex(const VertexPlan& plan, VertexRecord& vertex) {
  for (const PlanStep& step : plan.steps) {
    ColumnStep(step, [&] {
      if (step.action == StepAction::Skip)
        SkipProperty(*step.property);
      else
        ReadProperty(*step.property, vertex.values[SlotOf(step.action)]);
    });
  }
}

std::int32_t ParserPly::ReadFixedVertices(const VertexPlan& plan, VertexArrays& arrays,
                                          std::int32_t instances) {
  using binary_value::Decode;
  using fixed_vertex::SingleAt;
  const std::size_t width = plan.fixedWidth;
  const bool swap = input->SwapsBytes();
  const FixedValue& x = plan.slots[0];
  const FixedValue& y = plan.slots[1];
  const FixedValue& z = plan.slots[2];
  CorvelArray<pPoint3>& vertices = arrays.points;
  const fixed_vertex::FixedLayout layout(plan);
  std::int32_t done = 0;
  // Whole instances are decoded where they lie in the input's window; one
  // that the window cannot hold in full is left to the caller's reads.
  while (done < instances && input->Want(width)) {
    const std::size_t whole = std::min<std::size_t>(input->Available() / width, std::size_t(instances - done));
    const char* data = input->Data();
    if (columnFill) {
      const std::size_t at = columnFill->base + std::size_t(done);
      for (std::size_t k = 0; k < whole; ++k) columnFill->Binary(at + k, data + k * width);
    }
    if (arrays.attributes) {
      if (!layout.AddUsual(data, width, whole, swap, arrays))
        for (std::size_t k = 0; k < whole; ++k, data += width) layout.Add(data, swap, arrays);
    } else if (layout.floatPoint) {
      // Single-precision coordinates, the usual kind, are copied as they are.
      for (std::size_t k = 0; k < whole; ++k, data += width) {
        pPoint3 point;
        point.x = SingleAt(data + x.offset, swap);
        point.y = SingleAt(data + y.offset, swap);
        point.z = SingleAt(data + z.offset, swap);
        vertices.AddItem(point);
      }
    } else {
      for (std::size_t k = 0; k < whole; ++k, data += width) {
        pPoint3 point;
        if (x.present) Decode(x.type, data + x.offset, swap, point.x);
        if (y.present) Decode(y.type, data + y.offset, swap, point.y);
        if (z.present) Decode(z.type, data + z.offset, swap, point.z);
        vertices.AddItem(point);
      }
    }
    input->Advance(whole * width);
    done += std::int32_t(whole);
  }
  return done;
}
