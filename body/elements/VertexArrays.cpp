// Body reader - one vertex instance's values and the object's arrays they go to: points and attributes.
#include "elements/VertexArrays.h"

// Prepares an object's point and attribute arrays for one vertex element and keeps item i of each
// describing vertex i. The constructor settles which attribute arrays exist, and the writers then
// test those pointers for null. Vertices arrive either one at a time by appending, or in bulk:
// HasRoom first, then Place by index, then Commit. Finish comes last, as it compares the final
// counts.
VertexArrays::VertexArrays(pObject& target, const VertexPlan& plan, std::int32_t room)
    : points(*target.vertices), normals(nullptr), colours(nullptr), texCoords(nullptr),
      attributes(false), colourTypes{}, object(target) {
  points.SetAlloc(room, 0);
  if (plan.normals)
    normals = object.NewNormals(room);
  else
    object.DropNormals();
  if (plan.colours)
    colours = object.NewColours(room);
  else
    object.DropColours();
  if (plan.texCoords)
    texCoords = object.NewTexCoords(room);
  else
    object.DropTexCoords();
  attributes = normals || colours || texCoords;
  for (int c = 0; c < 4; ++c) {
    const FixedValue& slot = plan.slots[kColourSlot + c];
    // Type 0 also keeps a stale type out of the scaling when the slot is absent.
    colourTypes[c] = slot.present ? slot.type : 0;
  }
  object.colourPrecision = plan.colourPrecision;
  object.colourAlpha = plan.colourAlpha;
}

void VertexArrays::Finish() {
  const std::int32_t n = points.CountItems();
  if (normals && normals->CountItems() != n) object.DropNormals();
  if (colours && colours->CountItems() != n) object.DropColours();
  if (texCoords && texCoords->CountItems() != n) object.DropTexCoords();
  // Taken again from the object after the drops, so that no pointer to a dropped array stays in
  // use here.
  normals = object.normals;
  colours = object.colours;
  texCoords = object.texCoords;
  attributes = normals || colours || texCoords;
}

void VertexArrays::AddAttributes(const VertexRecord& record) {
  const float* v = record.values;
  if (normals) normals->AddItem(pVector3(v[kNormalSlot], v[kNormalSlot + 1], v[kNormalSlot + 2]));
  if (colours) colours->AddItem(ColourOf(record));
  if (texCoords) texCoords->AddItem(pTexCoord(v[kTexCoordSlot], v[kTexCoordSlot + 1]));
}

namespace {

// Whether an array (null: absent) holds `held` items, as the points do, and
// has room for `count` more: then item k of a run lies at `held + k` in
// every array, which the writers that place items by index rely on.
template <typename T>
bool RoomFor(const CorvelArray<T>* items, std::size_t held, std::size_t count) {
  // Missing storage fails even for a count of 0. With alloc 10 and 4 held, a count of 6 passes and
  // 7 does not.
  return !items || (items->GetItems() && std::size_t(items->count) == held &&
                    std::size_t(items->alloc - items->count) >= count);
}

template <typename T>
void PlaceItem(CorvelArray<T>* items, std::size_t k, const T& item) {
  // The offset starts from the array's count, which must therefore stay unchanged while a run is
  // placed: with 100 held, k = 5 goes to slot 105.
  if (items) std::memcpy(static_cast<void*>(items->GetItems() + items->count + k), &item, sizeof item);
}

template <typename T>
void Count(CorvelArray<T>* items, std::int32_t placed) {
  if (items) items->count += placed;
}

}  // namespace

bool VertexArrays::HasRoom(std::size_t count) const {
  const std::size_t held = std::size_t(points.count);
  return RoomFor(&points, held, count) && RoomFor(normals, held, count) && RoomFor(colours, held, count) &&
         RoomFor(texCoords, held, count);
}

void VertexArrays::Place(std::size_t k, const VertexRecord& record) {
  const float* v = record.values;
  PlaceItem(&points, k, pPoint3(v[0], v[1], v[2]));
  PlaceItem(normals, k, pVector3(v[kNormalSlot], v[kNormalSlot + 1], v[kNormalSlot + 2]));
  // PlaceItem ignores a null array by itself; the test here saves scaling four components for
  // nothing.
  if (colours) PlaceItem(colours, k, ColourOf(record));
  PlaceItem(texCoords, k, pTexCoord(v[kTexCoordSlot], v[kTexCoordSlot + 1]));
}

// Call it once the whole run is placed: raising the counts earlier would shift the slots of later
// Place calls. Slots 0 to `placed` - 1 must all be written, since they become counted items.
void VertexArrays::Commit(std::int32_t placed) {
  Count(&points, placed);
  Count(normals, placed);
  Count(colours, placed);
  Count(texCoords, placed);
}
