// Body reader - what the element readers do with each property of an element, worked out once per element.
#include "plan/ElementPlan.h"

#include <cstring>

#include "plan/SizeGroup.h"
#include "header/plyElement.h"

namespace {

bool IsCoordinate(StepAction action) {
  return action == StepAction::X || action == StepAction::Y || action == StepAction::Z;
}

// The vertex element's names for the values it keeps, as exporters spell them.
const struct {
  const char* name;
  StepAction action;
} kVertexNames[] = {
    {"x", StepAction::X},
    {"y", StepAction::Y},
    {"z", StepAction::Z},
    {"nx", StepAction::NX},
    {"ny", StepAction::NY},
    {"nz", StepAction::NZ},
    {"normal_x", StepAction::NX},
    {"normal_y", StepAction::NY},
    {"normal_z", StepAction::NZ},
    {"red", StepAction::Red},
    {"green", StepAction::Green},
    {"blue", StepAction::Blue},
    {"alpha", StepAction::Alpha},
    {"diffuse_red", StepAction::Red},
    {"diffuse_green", StepAction::Green},
    {"diffuse_blue", StepAction::Blue},
    {"u", StepAction::U},
    {"v", StepAction::V},
    {"s", StepAction::U},
    {"t", StepAction::V},
    {"texture_u", StepAction::U},
    {"texture_v", StepAction::V},
    {"texture_s", StepAction::U},
    {"texture_t", StepAction::V},
};

// A coordinate keeps its action as a list, to be refused; a list under an
// attribute's name is no attribute and is passed over.
StepAction VertexAction(const plyProperty& property) {
  for (const auto& entry : kVertexNames) {
    if (std::strcmp(property.name, entry.name) != 0) continue;
    return property.IsList() && !IsCoordinate(entry.action) ? StepAction::Skip : entry.action;
  }
  return StepAction::Skip;
}

StepAction ActionOf(const plyProperty& property, ElementRole role) {
  switch (role) {
    case ElementRole::Vertices:
      return VertexAction(property);
    case ElementRole::Faces:
      // Only a list makes a face: a scalar under the name holds no indices.
      return property.IsList() && (std::strcmp(property.name, "vertex_indices") == 0 ||
                                   std::strcmp(property.name, "vertex_index") == 0)
                 ? StepAction::Indices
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
    StepAction action = ActionOf(property, role);
    // Only the coordinates are read whatever their type; an attribute whose
    // binary type reads nothing is passed over as any other property is,
    // by its type's size.
    if (binary && action != StepAction::Skip && action != StepAction::Indices && !IsCoordinate(action) &&
        ReadWidth(property.type) == 0)
      action = StepAction::Skip;
    if (IsCoordinate(action) && property.IsList()) {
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
    steps.push_back({&property, property.type, width, action, -1, i});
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
  std::size_t offset = 0;
  for (const PlanStep& step : steps) {
    if (step.action != StepAction::Skip) {
      slotSteps[SlotOf(step.action)] = std::int32_t(&step - steps.data());
      FixedValue& slot = slots[SlotOf(step.action)];
      slot.present = true;
      slot.type = step.type;
      slot.offset = offset;
    }
    offset += std::size_t(step.width);
  }
  const auto anyOf = [this](int first, int count) {
    for (int s = first; s < first + count; ++s)
      if (slots[s].present) return true;
    return false;
  };
  normals = anyOf(kNormalSlot, 3);
  colours = anyOf(kColourSlot, 4);
  texCoords = anyOf(kTexCoordSlot, 2);
  colourAlpha = slots[kColourSlot + 3].present;
  if (!colours) return;
  // The precision the colours can be written back in: one integer type for
  // every component present.
  bool uchars = true, ushorts = true;
  for (int s = kColourSlot; s < kColourSlot + 4; ++s) {
    if (!slots[s].present) continue;
    uchars = uchars && slots[s].type == TOKEN_UCHAR;
    ushorts = ushorts && slots[s].type == TOKEN_USHORT;
  }
  colourPrecision = uchars ? CORVEL_COLOUR_8BIT : ushorts ? CORVEL_COLOUR_16BIT : CORVEL_COLOUR_FLOAT;
}

FacePlan::FacePlan(const ParserPly::plyElement& element, bool binary)
    : ElementPlan(element, ElementRole::Faces, binary) {
  oneList = lists == 1 && indexLists == 1;
  if (indexLists != 1) return;
  // The ASCII reads take the one index list among other lists too.
  for (const PlanStep& step : steps) {
    if (step.action != StepAction::Indices) continue;
    count.type = step.property->countType;
    itemType = step.type;
  }
  const auto real = [](std::int32_t type) { return type == TOKEN_FLOAT || type == TOKEN_DOUBLE; };
  integerWords = !real(count.type) && !real(itemType);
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
