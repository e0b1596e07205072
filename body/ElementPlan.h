// Body reader - what the element readers do with each property of an element, worked out once per element.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "reader/ParserPly.h"

// Index lists up to this long are gathered on the stack, by the in-place
// readers and the general one alike; longer ones take the general path.
constexpr std::int32_t kStackIndices = 64;

// The role of one property: the readers compare names once per element,
// not once per instance.
enum class PropertyRole : std::uint8_t { Skip, X, Y, Z, Indices };

// Where one value sits in a binary instance whose values all have fixed
// offsets.
struct FixedValue {
  bool present = false;
  std::int32_t type = 0;
  std::size_t offset = 0;
};

// The vertex element: "x", "y" and "z" are read, every other property is
// passed over. Binary instances made only of scalars of the eight types all
// have one width, and each coordinate comes from the last property of its
// name (a later one replaces an earlier value).
struct VertexPlan {
  VertexPlan(const ParserPly::plyElement& element, bool binary);

  std::vector<PropertyRole> roles;
  std::vector<std::int32_t> types;  // each property's type code
  bool scalars = true;         // no property is a list
  std::size_t fixedWidth = 0;  // 0: instances are not all of one width
  FixedValue coordinates[3];
};

// The face element: each list named "vertex_indices" makes a face, every
// other property is passed over. Binary instances with exactly one such list,
// its count and items of the eight types, and otherwise scalars of the eight
// types are framed: fixed widths before and after the list.
struct FacePlan {
  FacePlan(const ParserPly::plyElement& element, bool binary);

  std::vector<PropertyRole> roles;
  bool oneList = false;  // one list, "vertex_indices", among scalars
  bool framed = false;
  std::size_t before = 0;  // bytes of the scalars before the list
  std::size_t after = 0;   // bytes of the scalars behind it
  FixedValue count;        // the list's count, at `before`
  std::size_t head = 0;    // bytes up to the list's first item
  std::int32_t itemType = 0;
  std::size_t itemWidth = 0;
};
