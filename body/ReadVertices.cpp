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

std::int32_t ParserPly::ReadVertices(pObject& object, const plyElement& element) {
  const std::int64_t bytes = InstanceBytes(element, ElementRole::Vertices);
  // Room for every point the input can hold: a complete file is sized once,
  // exactly, and never grows.
  const std::int32_t room = bytes > 0 ? InstancesThatFit(element.count, bytes) : TakeEmptyItems(element.count, element.properties.CountItems());
  object.vertices->SetAlloc(room, 0);
  // Instances that consume input stop at the end of it; those that do not
  // are limited to the room.
  const std::int32_t instances = bytes > 0 ? element.count : room;
  const VertexPlan plan(element, format != TOKEN_ASCII);

  std::int32_t i = plan.fixedWidth > 0 ? ReadFixedVertices(plan, *object.vertices, instances) : 0;
  const bool ascii = format == TOKEN_ASCII;
  for (; i < instances; ++i) {
    // Runs of plain ASCII instances are read in place; the one that stops a
    // run takes the general path below.
    if (ascii) {
      i += ReadAsciiVertices(plan, *object.vertices, instances - i);
      if (i == instances) break;
    }
    pPoint3 point;
    ReadVertex(plan, element, point);
    if (InputCut()) return i;
    object.vertices->AddItem(point);
  }
  return instances > 0 ? instances : 0;
}

void ParserPly::ReadVertex(const VertexPlan& plan, const plyElement& element, pPoint3& point) {
  for (std::int32_t i = 0; i < element.properties.CountItems(); ++i) {
    const plyProperty& property = *element.properties[i];
    switch (plan.roles[std::size_t(i)]) {
      case PropertyRole::X:
        ReadProperty(property, point.x);
        break;
      case PropertyRole::Y:
        ReadProperty(property, point.y);
        break;
      case PropertyRole::Z:
        ReadProperty(property, point.z);
        break;
      default:
        SkipProperty(property);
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
