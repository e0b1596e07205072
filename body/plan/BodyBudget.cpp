// Body reader - the body's budget: what a declared count may make the readers store and visit.
#include "plan/BodyBudget.h"

#include <algorithm>

#include "plan/SizeGroup.h"

// Bounds what a declared count may cost. Items that consume input are limited by the bytes left
// when asked; items that consume none draw on one allowance shared by the whole body, which Start
// sets and TakeEmptyItems spends.
void BodyBudget::Start(bool asciiData) {
  ascii = asciiData;
  emptyItemsLeft = BytesLeft();
  visits = 0;
}

BodyBudget::Instances BodyBudget::ForElement(std::int32_t count, std::int64_t bytes, std::int32_t steps) {
  if (bytes > 0) return {InstancesThatFit(count, bytes), count > 0 ? count : 0};
  const std::int32_t taken = TakeEmptyItems(count, steps);
  return {taken, taken};
}

std::int32_t BodyBudget::InstancesThatFit(std::int32_t count, std::int64_t bytes) const {
  if (count <= 0) return 0;
  const std::uint64_t left = BytesLeft();
  // The last ASCII word of the input needs no whitespace behind it.
  const std::uint64_t fit = bytes <= 0 ? left : (left + (ascii ? 1 : 0)) / std::uint64_t(bytes);
  // Taking the minimum before narrowing keeps the result within count, so the cast cannot
  // overflow.
  return std::int32_t(std::min<std::uint64_t>(std::uint64_t(count), fit));
}

std::int32_t BodyBudget::TakeEmptyItems(std::int32_t count, std::int32_t weight) {
  const std::uint64_t each = weight > 1 ? std::uint64_t(weight) : 1;
  const std::int32_t taken =
      std::int32_t(std::min<std::uint64_t>(InstancesThatFit(count, 0), emptyItemsLeft / each));
  // Cannot wrap, as taken is at most emptyItemsLeft / each: 10 units at weight 3 give at most 3
  // items and leave 1.
  emptyItemsLeft -= std::uint64_t(taken) * each;
  return taken;
}

std::int32_t BodyBudget::ItemsToRead(std::int32_t count, std::int32_t type) {
  if (count <= 0) return 0;
  const std::int64_t bytes = ValueBytes(type);
  // Tested before the short-list exit, so even short lists of empty items are charged.
  if (bytes == 0) return TakeEmptyItems(count);
  if (count <= kShortList) return count;
  const std::int32_t fit = InstancesThatFit(count, bytes);
  return fit < count ? fit + 1 : count;
}

std::int64_t BodyBudget::ValueBytes(std::int32_t type) const {
  return ascii ? 2 : ReadWidth(type);
}
