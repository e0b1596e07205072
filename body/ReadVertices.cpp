// Body reader - the "vertex" element into the points of the scene object and their attributes.
#include <algorithm>

#include "ElementPlan.h"
#include "FixedVertexLayout.h"
#include "ReadBinaryValue.h"
#include "VertexArrays.h"
#include "header/plyElement.h"
#include "reader/ParserPly.h"

ParserPly::ElementRead ParserPly::ReadVertices(pObject& object, const plyElement& element) {
  const VertexPlan plan(element, format != TOKEN_ASCII);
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
  const std::int32_t toRead = instances.toRead;
  if (toRead == 0) return {0, false};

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
    return {toRead, false};
  }

  // Every instance read, and the one the input ends in, takes every step.
  const auto visited = [&](ElementRead done) {
    budget.Visit(plan.steps.size() * std::uint64_t(done.read + (done.cut ? 1 : 0)));
    return done;
  };
  std::int32_t i = 0;
  if (inPlaceInput && plan.fixedWidth > 0) {
    i = ReadParallelVertices(plan, arrays, toRead);
    i += ReadFixedVertices(plan, arrays, toRead - i);
  }
  const bool ascii = inPlaceInput && format == TOKEN_ASCII;
  // Binary instances with lists are walked in place, as many as the window
  // holds in a row; the one that stops them takes the general path below.
  const bool walked = inPlaceInput && !ascii && plan.fixedWidth == 0;
  for (; i < toRead; ++i) {
    if (walked) {
      i += ReadWalkedVertices(plan, arrays, toRead - i);
      if (i == toRead) break;
    }
    // Runs of plain ASCII instances are read in place; the one that stops a
    // run takes the general path below.
    if (ascii) {
      i += ReadAsciiVertices(plan, arrays, toRead - i);
      if (i == toRead) break;
    }
    VertexRecord vertex;
    ReadVertex(plan, vertex);
    // An instance cut short adds neither a point nor an attribute.
    if (InputCut()) return visited({i, true});
    arrays.Add(vertex);
  }
  return visited({toRead, false});
}

void ParserPly::ReadVertex(const VertexPlan& plan, VertexRecord& vertex) {
  for (const PlanStep& step : plan.steps) {
    if (step.action == StepAction::Skip)
      SkipProperty(*step.property);
    else
      ReadProperty(*step.property, vertex.values[SlotOf(step.action)]);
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
        if (!vertices.AddItem(point)) throw std::bad_alloc();
      }
    } else {
      for (std::size_t k = 0; k < whole; ++k, data += width) {
        pPoint3 point;
        if (x.present) Decode(x.type, data + x.offset, swap, point.x);
        if (y.present) Decode(y.type, data + y.offset, swap, point.y);
        if (z.present) Decode(z.type, data + z.offset, swap, point.z);
        if (!vertices.AddItem(point)) throw std::bad_alloc();
      }
    }
    input->Advance(whole * width);
    done += std::int32_t(whole);
  }
  return done;
}
