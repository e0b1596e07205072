// Body reader - the "vertex" element into the points of the scene object.
#include <algorithm>
#include <cstring>

#include "ElementPlan.h"
#include "ReadBinaryValue.h"
#include "header/plyElement.h"
#include "reader/ParserPly.h"

namespace {

float SingleAt(const char* data, bool swap) {
  std::uint32_t bits;
  std::memcpy(&bits, data, sizeof bits);
  if (swap) bits = __builtin_bswap32(bits);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

}  // namespace

ParserPly::ElementRead ParserPly::ReadVertices(pObject& object, const plyElement& element) {
  const VertexPlan plan(element, format != TOKEN_ASCII);
  budget.Visit(std::uint64_t(element.properties.CountItems()));
  // Room for every point the input can hold: a complete file is sized once,
  // exactly, and never grows. Instances that consume input stop at the end
  // of it; those that do not are taken from the body's allowance.
  const BodyBudget::Instances instances = budget.ForElement(element.count, plan.instanceBytes, plan.Steps());
  object.vertices->SetAlloc(instances.room, 0);
  if (instances.toRead == 0) return {0, false};

  // A coordinate that is a list reads nothing: it is refused once, as the
  // first instance would meet it, not again for every instance.
  for (const plyProperty* list : plan.refused) {
    float unused = 0;
    ReadProperty(*list, unused);
  }
  budget.Visit(plan.refused.size());

  // Instances without steps read nothing and cannot be cut short.
  if (plan.steps.empty()) {
    for (std::int32_t i = 0; i < instances.toRead; ++i) object.vertices->AddItem(pPoint3());
    budget.Visit(std::uint64_t(instances.toRead));
    return {instances.toRead, false};
  }

  // Every instance read, and the one the input ends in, takes every step.
  const auto visited = [&](ElementRead done) {
    budget.Visit(plan.steps.size() * std::uint64_t(done.read + (done.cut ? 1 : 0)));
    return done;
  };
  std::int32_t i = 0;
  if (inPlaceInput && plan.fixedWidth > 0) i = ReadFixedVertices(plan, *object.vertices, instances.toRead);
  const bool ascii = inPlaceInput && format == TOKEN_ASCII;
  for (; i < instances.toRead; ++i) {
    // Runs of plain ASCII instances are read in place; the one that stops a
    // run takes the general path below.
    if (ascii) {
      i += ReadAsciiVertices(plan, *object.vertices, instances.toRead - i);
      if (i == instances.toRead) break;
    }
    pPoint3 point;
    ReadVertex(plan, point);
    if (InputCut()) return visited({i, true});
    object.vertices->AddItem(point);
  }
  return visited({instances.toRead, false});
}

void ParserPly::ReadVertex(const VertexPlan& plan, pPoint3& point) {
  for (const PlanStep& step : plan.steps) {
    switch (step.action) {
      case StepAction::X:
        ReadProperty(*step.property, point.x);
        break;
      case StepAction::Y:
        ReadProperty(*step.property, point.y);
        break;
      case StepAction::Z:
        ReadProperty(*step.property, point.z);
        break;
      default:
        SkipProperty(*step.property);
        break;
    }
  }
}

std::int32_t ParserPly::ReadFixedVertices(const VertexPlan& plan, CorvelArray<pPoint3>& vertices,
                                          std::int32_t instances) {
  using binary_value::Decode;
  const std::size_t width = plan.fixedWidth;
  const bool swap = input->SwapsBytes();
  const FixedValue& x = plan.coordinates[0];
  const FixedValue& y = plan.coordinates[1];
  const FixedValue& z = plan.coordinates[2];
  // Single-precision coordinates, the usual kind, are copied as they are.
  const bool floats = x.present && y.present && z.present && x.type == TOKEN_FLOAT && y.type == TOKEN_FLOAT &&
                      z.type == TOKEN_FLOAT;
  std::int32_t done = 0;
  // Whole instances are decoded where they lie in the input's window; one
  // that the window cannot hold in full is left to the caller's reads.
  while (done < instances && input->Want(width)) {
    const std::size_t whole = std::min<std::size_t>(input->Available() / width, std::size_t(instances - done));
    const char* data = input->Data();
    if (floats) {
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
