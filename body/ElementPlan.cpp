// Body reader - what the element readers do with each property of an element, worked out once per element.
#include "ElementPlan.h"

#include <cstring>

#include "header/plyElement.h"

namespace {

bool IsValueType(std::int32_t type) { return type >= TOKEN_CHAR && type <= TOKEN_DOUBLE; }

PropertyRole CoordinateRole(const char* name) {
  if (std::strcmp(name, "x") == 0) return PropertyRole::X;
  if (std::strcmp(name, "y") == 0) return PropertyRole::Y;
  if (std::strcmp(name, "z") == 0) return PropertyRole::Z;
  return PropertyRole::Skip;
}

}  // namespace

VertexPlan::VertexPlan(const ParserPly::plyElement& element, bool binary) {
  const std::int32_t n = element.properties.CountItems();
  roles.reserve(std::size_t(n));
  types.reserve(std::size_t(n));
  bool fixed = binary;
  std::size_t offset = 0;
  for (std::int32_t i = 0; i < n; ++i) {
    const plyProperty& property = *element.properties[i];
    const PropertyRole role = CoordinateRole(property.name);
    roles.push_back(role);
    types.push_back(property.type);
    scalars = scalars && !property.IsList();
    fixed = fixed && !property.IsList() && IsValueType(property.type);
    if (!fixed) continue;
    if (role != PropertyRole::Skip) {
      FixedValue& coordinate = coordinates[int(role) - int(PropertyRole::X)];
      coordinate.present = true;
      coordinate.type = property.type;
      coordinate.offset = offset;
    }
    offset += std::size_t(ParserPly::TypeSize(property.type));
  }
  fixedWidth = fixed ? offset : 0;
}

FacePlan::FacePlan(const ParserPly::plyElement& element, bool binary) {
  const std::int32_t n = element.properties.CountItems();
  roles.reserve(std::size_t(n));
  std::int32_t lists = 0;
  std::int32_t indexLists = 0;
  bool typesFixed = true;
  std::size_t* side = &before;
  for (std::int32_t i = 0; i < n; ++i) {
    const plyProperty& property = *element.properties[i];
    // Only a list makes a face: a scalar under the name holds no indices.
    const bool indices = property.IsList() && std::strcmp(property.name, "vertex_indices") == 0;
    roles.push_back(indices ? PropertyRole::Indices : PropertyRole::Skip);
    if (property.IsList()) {
      ++lists;
      if (indices) ++indexLists;
      if (lists > 1 || !indices) continue;
      typesFixed = typesFixed && IsValueType(property.countType) && IsValueType(property.type);
      count.present = true;
      count.type = property.countType;
      count.offset = before;
      itemType = property.type;
      itemWidth = std::size_t(ParserPly::TypeSize(property.type));
      side = &after;
      continue;
    }
    typesFixed = typesFixed && IsValueType(property.type);
    *side += std::size_t(ParserPly::TypeSize(property.type));
  }
  oneList = lists == 1 && indexLists == 1;
  framed = binary && oneList && typesFixed;
  if (count.present) head = before + std::size_t(ParserPly::TypeSize(count.type));
}
