// Body reader - the "vertex" element into the points of the scene object and their attributes.
#include <algorithm>
#include <array>
#include <cstring>

#include "ColourComponent.h"
#include "ElementPlan.h"
#include "ReadBinaryValue.h"
#include "VertexArrays.h"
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

// Every uchar colour component, scaled as ColourComponent scales it.
const std::array<float, 256> kUcharColours = [] {
  std::array<float, 256> table{};
  for (int i = 0; i < 256; ++i) table[std::size_t(i)] = ColourComponent(TOKEN_UCHAR, float(i));
  return table;
}();

bool AllOfType(const FixedValue* slots, int count, std::int32_t type) {
  for (int s = 0; s < count; ++s)
    if (!slots[s].present || slots[s].type != type) return false;
  return true;
}

// Whether an array has room for `count` more items without growing.
template <typename T>
bool HasRoom(const CorvelArray<T>* items, std::size_t count) {
  return !items || std::size_t(items->alloc - items->count) >= count;
}

// Appends `count` items written by `make(k, item)` straight into the
// array's storage, which has room for them.
template <typename T, typename Make>
void Append(CorvelArray<T>& items, std::size_t count, Make make) {
  T* const slot = items.GetItems() + items.CountItems();
  for (std::size_t k = 0; k < count; ++k) {
    T item;
    make(k, item);
    std::memcpy(static_cast<void*>(slot + k), &item, sizeof item);
  }
  items.count += std::int32_t(count);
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
  void Add(const char* data, bool swap, VertexArrays& arrays) const {
    VertexRecord record;
    for (int s = 0; s < kVertexSlots; ++s)
      if (slots[s].present)
        binary_value::Decode(slots[s].type, data + slots[s].offset, swap, record.values[s]);
    arrays.Add(record);
  }

  // `count` instances of the usual layout, when every array has room for
  // them; false, with nothing read, otherwise.
  bool AddUsual(const char* data, std::size_t width, std::size_t count, bool swap,
                VertexArrays& arrays) const {
    if (!usual || !HasRoom(&arrays.points, count) || !HasRoom(arrays.normals, count) ||
        !HasRoom(arrays.colours, count) || !HasRoom(arrays.texCoords, count))
      return false;
    // The offsets in locals: the stores into the arrays could alias the plan.
    std::size_t at[kVertexSlots];
    for (int s = 0; s < kVertexSlots; ++s) at[s] = slots[s].offset;
    const auto single = [&](std::size_t k, int s) { return SingleAt(data + k * width + at[s], swap); };
    Append(arrays.points, count,
           [&](std::size_t k, pPoint3& point) { point = pPoint3(single(k, 0), single(k, 1), single(k, 2)); });
    if (arrays.normals) {
      Append(*arrays.normals, count, [&](std::size_t k, pVector3& normal) {
        normal = pVector3(single(k, kNormalSlot), single(k, kNormalSlot + 1), single(k, kNormalSlot + 2));
      });
    }
    if (arrays.colours) {
      // A component no property names keeps its default.
      bool present[4];
      for (int c = 0; c < 4; ++c) present[c] = slots[kColourSlot + c].present;
      const std::size_t* const c = at + kColourSlot;
      const auto component = [&](std::size_t k, int i, float& value) {
        if (present[i]) value = kUcharColours[std::uint8_t(data[k * width + c[i]])];
      };
      Append(*arrays.colours, count, [&](std::size_t k, pColour& colour) {
        colour = pColour();
        component(k, 0, colour.red);
        component(k, 1, colour.green);
        component(k, 2, colour.blue);
        component(k, 3, colour.alpha);
      });
    }
    if (arrays.texCoords) {
      Append(*arrays.texCoords, count, [&](std::size_t k, pTexCoord& texCoord) {
        texCoord = pTexCoord(single(k, kTexCoordSlot), single(k, kTexCoordSlot + 1));
      });
    }
    return true;
  }

  const FixedValue* slots;
  bool floatPoint;
  bool usual = false;
};

}  // namespace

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
  if (inPlaceInput && plan.fixedWidth > 0) i = ReadFixedVertices(plan, arrays, toRead);
  const bool ascii = inPlaceInput && format == TOKEN_ASCII;
  for (; i < toRead; ++i) {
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
  const std::size_t width = plan.fixedWidth;
  const bool swap = input->SwapsBytes();
  const FixedValue& x = plan.slots[0];
  const FixedValue& y = plan.slots[1];
  const FixedValue& z = plan.slots[2];
  CorvelArray<pPoint3>& vertices = arrays.points;
  const FixedLayout layout(plan);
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
