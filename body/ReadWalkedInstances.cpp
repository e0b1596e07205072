// Body reader - binary vertex and face instances with lists, walked where they lie in the input's window.
#include <cstring>

#include "ElementPlan.h"
#include "ReadBinaryValue.h"
#include "SizeGroup.h"
#include "VertexArrays.h"
#include "header/plyProperty.h"
#include "pFaceList.h"
#include "reader/ParserPly.h"

namespace {

// Whether every step reads a fixed width per value: scalars, list counts
// and list items of types that read bytes. Then an instance's length follows
// from its counts, and it can be walked in the window.
bool Walkable(const ElementPlan& plan) {
  for (const PlanStep& step : plan.steps) {
    const plyProperty& property = *step.property;
    if (ReadWidth(property.type) == 0) return false;
    if (property.IsList() && ReadWidth(property.countType) == 0) return false;
  }
  return !plan.steps.empty();
}

// How one walk of an instance ended.
enum class Walk { Whole, Short, Long };

// Walks one instance from `data`, `available` bytes of the window: scalars
// go to `value(step, bytes)`, index lists of a count of 0 or more to
// `indices(step, n, items)` (with n <= kShortList), other lists are passed
// over.
// Whole: `used` is the instance's length. Short: the window ends inside it,
// and `used` is a length it needs at least. Long: an index list longer than
// kShortList, left to the general reads with their bounds.
template <typename Value, typename Indices>
Walk WalkInstance(const ElementPlan& plan, const char* data, std::size_t available, bool swap,
                  std::size_t& used, Value value, Indices indices) {
  std::size_t at = 0;
  for (const PlanStep& step : plan.steps) {
    const plyProperty& property = *step.property;
    const std::size_t width = std::size_t(ReadWidth(property.type));
    if (!property.IsList()) {
      if (available - at < width) {
        used = at + width;
        return Walk::Short;
      }
      value(step, data + at);
      at += width;
      continue;
    }
    const std::size_t countWidth = std::size_t(ReadWidth(property.countType));
    if (available - at < countWidth) {
      used = at + countWidth;
      return Walk::Short;
    }
    std::int32_t n = 0;
    binary_value::Decode(property.countType, data + at, swap, n);
    at += countWidth;
    const bool index = step.action == StepAction::Indices;
    if (index && n > kShortList) return Walk::Long;
    const std::size_t items = n > 0 ? std::size_t(n) : 0;
    if ((available - at) / width < items) {
      used = at + items * width;
      return Walk::Short;
    }
    if (index && n >= 0) indices(step, n, data + at);
    at += items * width;
  }
  used = at;
  return Walk::Whole;
}

}  // namespace

std::int32_t ParserPly::ReadWalkedVertices(const VertexPlan& plan, VertexArrays& arrays,
                                           std::int32_t instances) {
  if (!inPlaceInput || format == TOKEN_ASCII || plan.fixedWidth > 0 || !Walkable(plan)) return 0;
  const bool swap = input->SwapsBytes();
  std::int32_t done = 0;
  std::size_t wanted = 1;
  while (done < instances && input->Want(wanted)) {
    const char* data = input->Data();
    const char* const end = data + input->Available();
    for (; done < instances; ++done) {
      VertexRecord vertex;
      std::size_t used = 0;
      // Each value from the last step of its slot, as the reads give it.
      const Walk walk = WalkInstance(
          plan, data, std::size_t(end - data), swap, used,
          [&](const PlanStep& step, const char* bytes) {
            if (step.action != StepAction::Skip)
              binary_value::Decode(step.type, bytes, swap, vertex.values[SlotOf(step.action)]);
          },
          [](const PlanStep&, std::int32_t, const char*) {});
      if (walk != Walk::Whole) {
        wanted = used;
        break;
      }
      arrays.Add(vertex);
      data += used;
    }
    input->Advance(std::size_t(data - input->Data()));
  }
  return done;
}

std::int32_t ParserPly::ReadWalkedFaces(const FacePlan& plan, pFaceList& faces, std::int32_t instances,
                                        std::uint64_t& indicesRead) {
  if (!inPlaceInput || format == TOKEN_ASCII || plan.framed || !Walkable(plan)) return 0;
  const bool swap = input->SwapsBytes();
  std::int32_t indices[kShortList];
  std::int32_t done = 0;
  std::size_t wanted = 1;
  while (done < instances && input->Want(wanted)) {
    const char* data = input->Data();
    const char* const end = data + input->Available();
    for (; done < instances; ++done) {
      // The last index list of the instance makes its face; every one read
      // counts its indices.
      std::int32_t n = -1;
      std::uint64_t read = 0;
      std::size_t used = 0;
      const Walk walk = WalkInstance(
          plan, data, std::size_t(end - data), swap, used, [](const PlanStep&, const char*) {},
          [&](const PlanStep& step, std::int32_t count, const char* items) {
            n = count;
            read += std::uint64_t(count);
            if (step.type == TOKEN_INT) {
              // The usual index type, with the byte order decided once per file.
              for (std::int32_t i = 0; i < count; ++i, items += 4) {
                std::uint32_t bits;
                std::memcpy(&bits, items, sizeof bits);
                indices[i] = std::int32_t(swap ? __builtin_bswap32(bits) : bits);
              }
              return;
            }
            const std::size_t width = std::size_t(ReadWidth(step.type));
            for (std::int32_t i = 0; i < count; ++i, items += width)
              binary_value::Decode(step.type, items, swap, indices[i]);
          });
      if (walk == Walk::Long) {
        input->Advance(std::size_t(data - input->Data()));
        return done;
      }
      if (walk == Walk::Short) {
        wanted = used;
        break;
      }
      indicesRead += read;
      // A negative count makes no face.
      if (n >= 0)
        if (pFace* face = faces.NewFace(material, n, indices)) faces.AddItem(face);
      data += used;
    }
    input->Advance(std::size_t(data - input->Data()));
  }
  return done;
}
