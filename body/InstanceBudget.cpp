// Body reader - bounds on what a declared count may make the readers store or loop over.
#include <algorithm>
#include <cstring>

#include "SizeGroup.h"
#include "header/plyElement.h"
#include "reader/ParserPly.h"

namespace {

constexpr std::int32_t kShortList = 64;

bool IsCoordinate(const char* name) {
  return std::strcmp(name, "x") == 0 || std::strcmp(name, "y") == 0 || std::strcmp(name, "z") == 0;
}

// The bytes a binary value read consumes: a code whose size group is not 1,
// 2, 4 or 8 reads nothing, though passing over a scalar of it skips its size.
std::int64_t ReadWidth(std::int32_t type) {
  const std::int32_t group = SizeGroup(type);
  return group == 1 || group == 2 || group == 4 || group == 8 ? ParserPly::TypeSize(type) : 0;
}

}  // namespace

std::int64_t ParserPly::InstanceBytes(const plyElement& element, ElementRole role) const {
  std::int64_t bytes = 0;
  for (std::int32_t i = 0; i < element.properties.CountItems(); ++i) {
    const plyProperty& property = *element.properties[i];
    // The vertex reader refuses a coordinate that is a list and reads nothing.
    if (role == ElementRole::Vertices && property.IsList() && IsCoordinate(property.name)) continue;
    if (format == TOKEN_ASCII) {
      // Every other property reads at least one word: a scalar, or a count.
      bytes += 2;
    } else if (property.IsList()) {
      // A list reads at least its count; its items may be none.
      bytes += ReadWidth(property.countType);
    } else if (role == ElementRole::Vertices && IsCoordinate(property.name)) {
      bytes += ReadWidth(property.type);
    } else {
      bytes += TypeSize(property.type);
    }
  }
  return bytes;
}

std::int32_t ParserPly::InstancesThatFit(std::int32_t count, std::int64_t bytes) const {
  if (count <= 0) return 0;
  const std::uint64_t left = BytesLeft();
  // The last ASCII word of the input needs no whitespace behind it.
  const std::uint64_t fit = bytes <= 0 ? left : (left + (format == TOKEN_ASCII ? 1 : 0)) / std::uint64_t(bytes);
  return std::int32_t(std::min<std::uint64_t>(std::uint64_t(count), fit));
}

std::int32_t ParserPly::TakeEmptyItems(std::int32_t count, std::int32_t weight) {
  const std::uint64_t each = weight > 1 ? std::uint64_t(weight) : 1;
  const std::int32_t taken = std::int32_t(std::min<std::uint64_t>(InstancesThatFit(count, 0), emptyItemsLeft / each));
  emptyItemsLeft -= std::uint64_t(taken) * each;
  return taken;
}

std::int32_t ParserPly::ItemsToRead(std::int32_t count, std::int32_t type) {
  if (count <= 0) return 0;
  const std::int64_t bytes = format == TOKEN_ASCII ? 2 : ReadWidth(type);
  if (bytes == 0) return TakeEmptyItems(count);
  // Reading a short list in full costs little even past the end of the
  // input, and the read that runs out finds the end: no need to measure.
  if (count <= kShortList) return count;
  const std::int32_t fit = InstancesThatFit(count, bytes);
  return fit < count ? fit + 1 : count;
}
