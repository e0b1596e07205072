// Body reader - the "vertex" element into the points of the scene object and their attributes.
#include <algorithm>

#include "plan/ElementPlan.h"
#include "inplace/FixedVertexLayout.h"
#include "values/ReadBinaryValue.h"
#include "elements/VertexArrays.h"
#include "plan/ColumnFill.h"
#include "header/plyElement.h"
#include "reader/ParserPly.h"

namespace {

// Whether the scene holds the step's values as the file has them, so that
// the document views them there: a float value that gives its slot that
// value (the last step of the slot), or a colour component of an 8- or
// 16-bit type, which the scene holds divided by the type's maximum (then
// `scale` is that maximum).
bool SceneHolds(const VertexPlan& plan, const PlanStep& step, float& scale) {
  const int slot = SlotOf(step.action);
  if (step.action == StepAction::Skip || slot < 0 || slot >= kVertexSlots) return false;
  if (plan.slotSteps[slot] != std::int32_t(&step - plan.steps.data())) return false;
  scale = 0;
  if (step.type == TOKEN_FLOAT) return true;
  if (slot < kColourSlot || slot >= kTexCoordSlot) return false;
  switch (step.type) {
    case TOKEN_UCHAR: scale = 255; return true;
    case TOKEN_USHORT: scale = 65535; return true;
    case TOKEN_CHAR: scale = 127; return true;
    case TOKEN_SHORT: scale = 32767; return true;
    default: return false;
  }
}

// The scene's items that hold a slot's values: their first byte, and the
// bytes from one item to the next; null when the array is absent.
template <typename T>
const unsigned char* ItemsOf(const CorvelArray<T>* items, std::size_t& stride) {
  stride = sizeof(T);
  return items ? reinterpret_cast<const unsigned char*>(items->GetItems()) : nullptr;
}

}  // namespace

ParserPly::ElementRead ParserPly::ReadVertices(pObject& object, const plyElement& element) {
  VertexPlan plan(element, format != TOKEN_ASCII);
  // The points are replaced: columns that view them take copies first.
  DetachSharedColumns(false);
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
  const auto holds = [&](const PlanStep& step) {
    float scale;
    return SceneHolds(plan, step, scale);
  };
  ColumnFill fill(*this, ElementIndex(element), plan, instances.room, holds);
  ColumnUse use(columnFill, fill);
  // The document holds what was read; the values the scene holds as they
  // are are viewed in its arrays.
  const auto kept = [&](ElementRead done) {
    fill.Finish(done.read);
    const std::int32_t n = arrays.points.CountItems();
    for (const PlanStep& step : plan.steps) {
      float scale = 0;
      const std::int32_t p = fill.PropertyOf(step);
      if (step.column >= 0 || p < 0 || !fill.Kept(p) || !SceneHolds(plan, step, scale)) continue;
      const int slot = SlotOf(step.action);
      std::size_t stride = 0;
      const unsigned char* items = nullptr;
      std::int32_t held = 0;
      int first = 0;
      if (slot < kNormalSlot) {
        items = ItemsOf(&arrays.points, stride);
        held = arrays.points.CountItems();
      } else if (slot < kColourSlot) {
        items = ItemsOf(arrays.normals, stride);
        held = arrays.normals ? arrays.normals->CountItems() : -1;
        first = kNormalSlot;
      } else if (slot < kTexCoordSlot) {
        items = ItemsOf(arrays.colours, stride);
        held = arrays.colours ? arrays.colours->CountItems() : -1;
        first = kColourSlot;
      } else {
        items = ItemsOf(arrays.texCoords, stride);
        held = arrays.texCoords ? arrays.texCoords->CountItems() : -1;
        first = kTexCoordSlot;
      }
      if (held != n) {
        fill.NotKept(p, "the scene's array could not be allocated");
        continue;
      }
      if (!items) continue;  // no instance: an empty column
      fill.Column(p).ShareScalars(items + std::size_t(slot - first) * sizeof(float),
                                  ParserPly::DocumentType(step.type), stride, std::size_t(n), scale);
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
      columnFill->FixedRun(at, whole, data);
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
