// Body reader - what the element readers do with each property of an element, worked out once per element.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pObject.h"
#include "reader/ParserPly.h"

struct plyProperty;

// Which element reader takes an element: it decides what each property does.
// The strip reader takes its index lists as the face reader does.
enum class ElementRole : std::uint8_t { Vertices, Faces, Other };

// What one step of an instance does with its property's data: the readers
// compare names once per element, not once per instance. X to V fill the
// vertex values of that name, in VertexRecord's order.
enum class StepAction : std::uint8_t { Skip, X, Y, Z, NX, NY, NZ, Red, Green, Blue, Alpha, U, V, Indices };

// The vertex values a step can fill: the point, the normal, the colour and
// the texture coordinate, one slot each, X first.
constexpr int kVertexSlots = 12;
constexpr int kNormalSlot = 3;
constexpr int kColourSlot = 6;
constexpr int kTexCoordSlot = 10;
// The slot of a vertex value's action.
inline int SlotOf(StepAction action) { return int(action) - int(StepAction::X); }

// One property of an instance as the readers take it.
struct PlanStep {
  const plyProperty* property;
  std::int32_t type;   // the property's type code; for a list, each item's
  std::int32_t width;  // the fewest bytes the step consumes
  StepAction action;
  // The document column of its own the step fills (the property's index in
  // its element), -1 for none (see ColumnFill).
  std::int32_t column = -1;
  std::int32_t index = 0;  // the property's index in its element
};

// Where one value sits in a binary instance whose values all have fixed
// offsets. For a vertex value `present` and `type` hold in any instance;
// `offset` only in fixed-width ones.
struct FixedValue {
  bool present = false;
  std::int32_t type = 0;
  std::size_t offset = 0;
};

// The steps one instance of an element takes, in declaration order: every
// property whose data is read or passed over, or that makes something. A
// property that consumes nothing and changes nothing has no step, so a
// header of many such declarations costs the body no work: in binary data a
// value of a type that reads nothing (a coordinate, a scalar passed over
// whose width is 0, a list whose count reads nothing and so holds no items),
// and in both encodings a coordinate that is a list, which the vertex reader
// refuses. An index list whose count reads nothing still makes an empty face
// and keeps its step, but two such steps in a row make the same face, so
// only the first is kept: every other step consumes a byte at least.
struct ElementPlan {
  ElementPlan(const ParserPly::plyElement& element, ElementRole role, bool binary);

  std::vector<PlanStep> steps;
  // The vertex element's coordinates that are lists, in declaration order:
  // each is refused once per body, before the first instance is read.
  std::vector<const plyProperty*> refused;
  std::int64_t instanceBytes = 0;  // the fewest bytes one instance consumes: every step's width
  bool scalars = true;             // no step is a list
  std::int32_t lists = 0;          // the steps that are lists
  std::int32_t indexLists = 0;     // of those, the index lists of faces and strips
  // Binary instances whose steps are all scalars have this width; 0 for
  // instances of varying width or of none.
  std::size_t fixedWidth = 0;

  std::int32_t Steps() const { return std::int32_t(steps.size()); }
};

// The vertex element: the coordinates "x", "y" and "z" and the attributes'
// scalars are read, every other property is passed over. Each value comes
// from the last step of its slot (a later one replaces an earlier value), so
// the type of that step is the value's type. An attribute is present when a
// step fills one of its slots; the others of its slots keep their defaults.
struct VertexPlan : ElementPlan {
  VertexPlan(const ParserPly::plyElement& element, bool binary);

  FixedValue slots[kVertexSlots];
  // The step that fills each slot (the last of its action); -1 for none.
  std::int32_t slotSteps[kVertexSlots] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  bool normals = false, colours = false, texCoords = false;
  // CORVEL_COLOUR_8BIT when every colour slot present is a uchar, 16BIT
  // when every one is a ushort, FLOAT otherwise; whether alpha is present.
  std::int32_t colourPrecision = CORVEL_COLOUR_FLOAT;
  bool colourAlpha = false;
};

// The face element, and the strip element: each list named "vertex_indices"
// or "vertex_index" is an index list (the last one of an instance makes its
// face), every other property is passed over. Binary instances whose one
// list is an index list, its count and items of types that read a fixed
// width, among scalars, are framed: fixed widths before and after the list.
struct FacePlan : ElementPlan {
  FacePlan(const ParserPly::plyElement& element, bool binary);

  bool oneList = false;  // one list, an index list, among scalars
  bool framed = false;
  std::size_t before = 0;  // bytes of the scalars before the list
  std::size_t after = 0;   // bytes of the scalars behind it
  // The index list's count, at `before`; its type, and `itemType`, are
  // also set for one index list among other lists.
  FixedValue count;
  std::size_t head = 0;  // bytes up to the list's first item
  std::int32_t itemType = 0;
  std::size_t itemWidth = 0;
  // ASCII words of the count and the items both read as "%d" reads them.
  bool integerWords = false;
};
