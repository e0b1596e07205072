// Body reader - one vertex instance's values and the object's arrays they go to: points and attributes.
#include "VertexArrays.h"

#include <new>

#include "ColourComponent.h"

// Binds `points` by reference to the target's vertices, so `target.vertices` must not be null and
// must outlive this object.
VertexArrays::VertexArrays(pObject& target, const VertexPlan& plan, std::int32_t room)
    : points(*target.vertices), normals(nullptr), colours(nullptr), texCoords(nullptr),
      attributes(false), colourTypes{}, object(target) {
  points.SetAlloc(room, 0);
  // An attribute the plan lacks is dropped, so normals from an earlier vertex element do not stay
  // beside the new points.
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
  // Follows the pointers, not the plan; ReadFixedVertices takes its points-only paths when this is
  // false.
  attributes = normals || colours || texCoords;
  for (int c = 0; c < 4; ++c) {
    const FixedValue& slot = plan.slots[kColourSlot + c];
    colourTypes[c] = slot.present ? slot.type : 0;
  }
  object.colourPrecision = plan.colourPrecision;
  object.colourAlpha = plan.colourAlpha;
}

// Keeps an attribute only if its count equals the point count: with 10 points and 9 normals, the
// normals go.
void VertexArrays::Finish() {
  const std::int32_t n = points.CountItems();
  if (normals && normals->CountItems() != n) object.DropNormals();
  if (colours && colours->CountItems() != n) object.DropColours();
  if (texCoords && texCoords->CountItems() != n) object.DropTexCoords();
  // Reloaded because the drops above may have changed what the object holds.
  normals = object.normals;
  colours = object.colours;
  texCoords = object.texCoords;
  attributes = normals || colours || texCoords;
}

// Appends one item to each array in use; the point is not added here, so the caller must add it to
// keep indices aligned.
void VertexArrays::AddAttributes(const VertexRecord& record) {
  const float* v = record.values;
  if (normals) normals->AddItem(pVector3(v[kNormalSlot], v[kNormalSlot + 1], v[kNormalSlot + 2]));
  if (colours) {
    const float* c = v + kColourSlot;
    colours->AddItem(pColour(ColourComponent(colourTypes[0], c[0]), ColourComponent(colourTypes[1], c[1]),
                             ColourComponent(colourTypes[2], c[2]), ColourComponent(colourTypes[3], c[3])));
  }
  if (texCoords) texCoords->AddItem(pTexCoord(v[kTexCoordSlot], v[kTexCoordSlot + 1]));
}

// Constructs the items in place at index `at` without changing any count or checking bounds, so
// the storage must already reach past `at`.
void VertexArrays::SetAt(std::size_t at, const VertexRecord& record) {
  const float* v = record.values;
  new (points.GetItems() + at) pPoint3(v[0], v[1], v[2]);
  if (normals) new (normals->GetItems() + at) pVector3(v[kNormalSlot], v[kNormalSlot + 1], v[kNormalSlot + 2]);
  if (colours) {
    const float* c = v + kColourSlot;
    new (colours->GetItems() + at)
        pColour(ColourComponent(colourTypes[0], c[0]), ColourComponent(colourTypes[1], c[1]),
                ColourComponent(colourTypes[2], c[2]), ColourComponent(colourTypes[3], c[3]));
  }
  if (texCoords) new (texCoords->GetItems() + at) pTexCoord(v[kTexCoordSlot], v[kTexCoordSlot + 1]);
}
