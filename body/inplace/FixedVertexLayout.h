// Body reader - how fixed-width binary vertex instances are decoded into the points and their attributes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "values/ColourComponent.h"
#include "plan/ElementPlan.h"
#include "values/ReadBinaryValue.h"
#include "elements/VertexArrays.h"

namespace fixed_vertex {

inline float SingleAt(const char* data, bool swap) {
  std::uint32_t bits;
  std::memcpy(&bits, data, sizeof bits);
  if (swap) bits = __builtin_bswap32(bits);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Every uchar colour component, scaled as ColourComponent scales it.
inline const std::array<float, 256>& UcharColours() {
  static const std::array<float, 256> table = [] {
    std::array<float, 256> scaled{};
    for (int i = 0; i < 256; ++i) scaled[std::size_t(i)] = ColourComponent(TOKEN_UCHAR, float(i));
    return scaled;
  }();
  return table;
}

inline bool AllOfType(const FixedValue* slots, int count, std::int32_t type) {
  for (int s = 0; s < count; ++s)
    if (!slots[s].present || slots[s].type != type) return false;
  return true;
}

// Writes `count` items made by `make(k, item)` into the array's slots from
// `at` on, which it has; the item count is left to the caller.
template <typename T, typename Make>
void WriteAt(CorvelArray<T>& items, std::size_t at, std::size_t count, Make make) {
  T* const slot = items.GetItems() + at;
  for (std::size_t k = 0; k < count; ++k) {
    T item;
    make(k, item);
    std::memcpy(static_cast<void*>(slot + k), &item, sizeof item);
  }
}

// How fixed-width instances with attributes are decoded: the usual layout
// (float coordinates, normals and texture coordinates, uchar colours)
// straight from its bytes into the arrays' storage, array by array; any
// other one instance by instance, each value by its type.
struct FixedLayout {
  explicit FixedLayout(const VertexPlan& plan)
      : slots(plan.slots), floatPoint(AllOfType(plan.slots, 3, TOKEN_FLOAT)) {
    bool ucharColour = true;
    for (int c = 0; c < 4; ++c) {
      const FixedValue& slot = plan.slots[kColourSlot + c];
      ucharColour = ucharColour && (!slot.present || slot.type == TOKEN_UCHAR);
    }
    usual = floatPoint && (!plan.normals || AllOfType(plan.slots + kNormalSlot, 3, TOKEN_FLOAT)) &&
            (!plan.colours || ucharColour) &&
            (!plan.texCoords || AllOfType(plan.slots + kTexCoordSlot, 2, TOKEN_FLOAT));
  }

  // One instance, each value present decoded by its type.
  VertexRecord Decode(const char* data, bool swap) const {
    VertexRecord record;
    for (int s = 0; s < kVertexSlots; ++s)
      if (slots[s].present)
        binary_value::Decode(slots[s].type, data + slots[s].offset, swap, record.values[s]);
    return record;
  }
  void Add(const char* data, bool swap, VertexArrays& arrays) const { arrays.Add(Decode(data, swap)); }

  // `count` instances of the usual layout, when every array has room for
  // them; false, with nothing read, otherwise.
  bool AddUsual(const char* data, std::size_t width, std::size_t count, bool swap,
                VertexArrays& arrays) const {
    const std::size_t at = std::size_t(arrays.points.count);
    if (!usual || !arrays.HasRoom(count)) return false;
    WriteUsual(data, width, count, swap, arrays, at);
    arrays.Commit(std::int32_t(count));
    return true;
  }

  // Decodes `count` instances of the usual layout into the arrays' slots
  // from `at` on, which they have; the item counts are left to the caller.
  void WriteUsual(const char* data, std::size_t width, std::size_t count, bool swap, VertexArrays& arrays,
                  std::size_t at) const {
    // The offsets in locals: the stores into the arrays could alias the plan.
    std::size_t offset[kVertexSlots];
    for (int s = 0; s < kVertexSlots; ++s) offset[s] = slots[s].offset;
    const auto single = [&](std::size_t k, int s) { return SingleAt(data + k * width + offset[s], swap); };
    WriteAt(arrays.points, at, count, [&](std::size_t k, pPoint3& point) {
      point = pPoint3(single(k, 0), single(k, 1), single(k, 2));
    });
    if (arrays.normals) {
      WriteAt(*arrays.normals, at, count, [&](std::size_t k, pVector3& normal) {
        normal = pVector3(single(k, kNormalSlot), single(k, kNormalSlot + 1), single(k, kNormalSlot + 2));
      });
    }
    if (arrays.colours) {
      // A component no property names keeps its default.
      bool present[4];
      for (int c = 0; c < 4; ++c) present[c] = slots[kColourSlot + c].present;
      const std::size_t* const c = offset + kColourSlot;
      const std::array<float, 256>& scaled = UcharColours();
      const auto component = [&](std::size_t k, int i, float& value) {
        if (present[i]) value = scaled[std::uint8_t(data[k * width + c[i]])];
      };
      WriteAt(*arrays.colours, at, count, [&](std::size_t k, pColour& colour) {
        colour = pColour();
        component(k, 0, colour.red);
        component(k, 1, colour.green);
        component(k, 2, colour.blue);
        component(k, 3, colour.alpha);
      });
    }
    if (arrays.texCoords) {
      WriteAt(*arrays.texCoords, at, count, [&](std::size_t k, pTexCoord& texCoord) {
        texCoord = pTexCoord(single(k, kTexCoordSlot), single(k, kTexCoordSlot + 1));
      });
    }
  }

  const FixedValue* slots;
  bool floatPoint;
  bool usual = false;
};

}  // namespace fixed_vertex
