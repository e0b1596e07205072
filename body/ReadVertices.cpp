// Body reader - the "vertex" element into the points of the scene object.
#include <cstring>

#include "header/plyElement.h"
#include "reader/ParserPly.h"

std::int32_t ParserPly::ReadVertices(pObject& object, const plyElement& element) {
  const std::int64_t bytes = InstanceBytes(element, ElementRole::Vertices);
  // Room for every point the input can hold: a complete file is sized once,
  // exactly, and never grows.
  const std::int32_t room = bytes > 0 ? InstancesThatFit(element.count, bytes) : TakeEmptyItems(element.count);
  object.vertices->SetAlloc(room, 0);
  // Instances that consume input stop at the end of it; those that do not
  // are limited to the room.
  const std::int32_t instances = bytes > 0 ? element.count : room;
  for (std::int32_t i = 0; i < instances; ++i) {
    pPoint3 point;
    ReadVertex(element, point);
    if (InputCut()) return i;
    object.vertices->AddItem(point);
  }
  return instances > 0 ? instances : 0;
}

void ParserPly::ReadVertex(const plyElement& element, pPoint3& point) {
  for (std::int32_t i = 0; i < element.properties.CountItems(); ++i) {
    const plyProperty& property = *element.properties[i];
    const char* name = property.name;
    if (std::strcmp(name, "x") == 0) {
      ReadProperty(property, point.x);
    } else if (std::strcmp(name, "y") == 0) {
      ReadProperty(property, point.y);
    } else if (std::strcmp(name, "z") == 0) {
      ReadProperty(property, point.z);
    } else {
      SkipProperty(property);
    }
  }
}
