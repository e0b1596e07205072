// Body reader - one binary instance with lists walked where its bytes lie, its counts giving its length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "plan/BodyBudget.h"
#include "plan/ElementPlan.h"
#include "values/ReadBinaryValue.h"
#include "plan/SizeGroup.h"
#include "elements/VertexArrays.h"
#include "header/plyProperty.h"

namespace walked {

// Whether every step reads a fixed width per value: scalars, list counts
// and list items of types that read bytes. Then an instance's length follows
// from its counts, and it can be walked in the window.
inline bool Walkable(const ElementPlan& plan) {
  for (const PlanStep& step : plan.steps) {
    const plyProperty& property = *step.property;
    if (ReadWidth(property.type) == 0) return false;
    if (property.IsList() && ReadWidth(property.countType) == 0) return false;
  }
  return !plan.steps.empty();
}

// How one walk of an instance ended.
enum class Walk { Whole, Short, Long };

// Walks one instance from `data`, `available` bytes: scalars go to
// `value(step, bytes)`, index lists of a count of 0 or more to
// `indices(step, n, items)` (with n <= kShortList), other lists are passed
// over.
// Whole: `used` is the instance's length. Short: the bytes end inside it,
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
    // Counts below 2^31 of items of 8 bytes at most: the product cannot
    // overflow, and it costs less than a division.
    if (items * width > available - at) {
      used = at + items * width;
      return Walk::Short;
    }
    if (index && n >= 0) indices(step, n, data + at);
    at += items * width;
  }
  used = at;
  return Walk::Whole;
}

// Walks one vertex instance into `vertex`: each value from the last step of
// its slot, as the reads give it.
inline Walk WalkVertex(const VertexPlan& plan, const char* data, std::size_t available, bool swap,
                       std::size_t& used, VertexRecord& vertex) {
  return WalkInstance(
      plan, data, available, swap, used,
      [&](const PlanStep& step, const char* bytes) {
        if (step.action != StepAction::Skip)
          binary_value::Decode(step.type, bytes, swap, vertex.values[SlotOf(step.action)]);
      },
      [](const PlanStep&, std::int32_t, const char*) {});
}

// Walks one face instance: the last index list of 0 or more indices makes
// its face, of `n` vertices into `indices` (n stays -1 when none does);
// every one walked adds its indices to `read`.
inline Walk WalkFace(const FacePlan& plan, const char* data, std::size_t available, bool swap,
                     std::size_t& used, std::int32_t& n, std::uint64_t& read, std::int32_t* indices) {
  return WalkInstance(
      plan, data, available, swap, used, [](const PlanStep&, const char*) {},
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
}

// An instance's layout reduced to what its length depends on: each list's
// count and the fixed bytes before it, so that a scan of the counts takes a
// few operations per list, not one per property.
class WalkSkeleton {
public:
  explicit WalkSkeleton(const ElementPlan& plan) {
    for (const PlanStep& step : plan.steps) {
      const plyProperty& property = *step.property;
      const std::size_t width = std::size_t(ReadWidth(property.type));
      if (!property.IsList()) {
        tail += width;
        continue;
      }
      lists.push_back(List{tail, property.countType, std::size_t(ReadWidth(property.countType)), width,
                           step.action == StepAction::Indices});
      tail = 0;
    }
  }

  // Walks the instance at `data` as WalkInstance does, without its values:
  // the same Whole, Short or Long, and for a Whole one its length in `used`
  // and in `n` the count of its last index list of 0 or more items (-1 when
  // none has); Short gives a length the instance needs at least.
  Walk Measure(const char* data, std::size_t available, bool swap, std::size_t& used, std::int32_t& n) const {
    std::size_t at = 0;
    n = -1;
    for (const List& list : lists) {
      if (available - at < list.before + list.countWidth) {
        used = at + list.before + list.countWidth;
        return Walk::Short;
      }
      at += list.before;
      std::int32_t count = 0;
      if (list.countType == TOKEN_UCHAR)
        count = std::uint8_t(data[at]);
      else
        binary_value::Decode(list.countType, data + at, swap, count);
      at += list.countWidth;
      if (list.index && count > kShortList) return Walk::Long;
      const std::size_t items = count > 0 ? std::size_t(count) : 0;
      if (items * list.itemWidth > available - at) {
        used = at + items * list.itemWidth;
        return Walk::Short;
      }
      if (list.index && count >= 0) n = count;
      at += items * list.itemWidth;
    }
    used = at + tail;
    return available - at < tail ? Walk::Short : Walk::Whole;
  }

private:
  struct List {
    std::size_t before;  // the scalars' bytes since the list before
    std::int32_t countType;
    std::size_t countWidth;
    std::size_t itemWidth;
    bool index;
  };
  std::vector<List> lists;
  std::size_t tail = 0;  // the scalars' bytes behind the last list
};

}  // namespace walked
