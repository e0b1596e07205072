// Body reader - what the element readers do with each property of an element, worked out once per element.
#include "ElementPlan.h"

#include <cstring>

#include "SizeGroup.h"
#include "header/plyElement.h"

namespace {

StepAction CoordinateAction(const char* name) {
  if (std::strcmp(name, "x") == 0) return StepAction::X;
  if (std::strcmp(name, "y") == 0) return StepAction::Y;
  if (std::strcmp(name, "z") == 0) return StepAction::Z;
  return StepAction::Skip;
}

StepAction ActionOf(const plyProperty& property, ElementRole role) {
  switch (role) {
    case ElementRole::Vertices:
      return CoordinateAction(property.name);
    case ElementRole::Faces:
      // Only a list makes a face: a scalar under the name holds no indices.
      return property.IsList() && std::strcmp(property.name, "vertex_indices") == 0 ? StepAction::Indices
                                                                                    : StepAction::Skip;
    case ElementRole::Other:
      break;
  }
  return StepAction::Skip;
}

// The fewest bytes a step of the property consumes in binary data: a list
// its count; a value that is read the width of its read; a scalar passed
// over the width it skips.
std::int32_t BinaryWidth(const plyProperty& property, StepAction action) {
  if (property.IsList()) return ReadWidth(property.countType);
  return action == StepAction::Skip ? ParserPly::TypeSize(property.type) : ReadWidth(property.type);
}

}  // namespace

ElementPlan::ElementPlan(const ParserPly::plyElement& element, ElementRole role, bool binary) {
  const std::int32_t n = element.properties.CountItems();
  bool fixed = binary;
  for (std::int32_t i = 0; i < n; ++i) {
    const plyProperty& property = *element.properties[i];
    const StepAction action = ActionOf(property, role);
    const bool coordinate = action == StepAction::X || action == StepAction::Y || action == StepAction::Z;
    if (coordinate && property.IsList()) {
      refused.push_back(&property);
      continue;
    }
    // Every ASCII step reads a word at least: a value, or a list's count.
    const std::int32_t width = binary ? BinaryWidth(property, action) : 2;
    if (width == 0) {
      if (action != StepAction::Indices) continue;
      const PlanStep* last = steps.empty() ? nullptr : &steps.back();
      if (last && last->action == StepAction::Indices && last->width == 0) continue;
    }
    steps.push_back({&property, property.type, width, action});
    instanceBytes += width;
    if (property.IsList()) {
      scalars = false;
      fixed = false;
      ++lists;
      if (action == StepAction::Indices) ++indexLists;
    }
  }
  fixedWidth = fixed ? std::size_t(instanceBytes) : 0;
}

VertexPlan::VertexPlan(const ParserPly::plyElement& element, bool binary)
    : ElementPlan(element, ElementRole::Vertices, binary) {
  if (fixedWidth == 0) return;
  std::size_t offset = 0;
  for (const PlanStep& step : steps) {
    if (step.action != StepAction::Skip) {
      FixedValue& coordinate = coordinates[int(step.action) - int(StepAction::X)];
      coordinate.present = true;
      coordinate.type = step.type;
      coordinate.offset = offset;
    }
    offset += std::size_t(step.width);
  }
}

FacePlan::FacePlan(const ParserPly::plyElement& element, bool binary)
    : ElementPlan(element, ElementRole::Faces, binary) {
  oneList = lists == 1 && indexLists == 1;
  if (!oneList) return;
  std::size_t* side = &before;
  for (const PlanStep& step : steps) {
    if (step.action != StepAction::Indices) {
      *side += std::size_t(step.width);
      continue;
    }
    count.present = true;
    count.type = step.property->countType;
    count.offset = before;
    itemType = step.type;
    itemWidth = std::size_t(ReadWidth(step.type));
    head = before + std::size_t(step.width);
    side = &after;
  }
  framed = binary && ReadWidth(count.type) > 0 && itemWidth > 0;
}
