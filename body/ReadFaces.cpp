// Body reader - the "face" element into the faces of the scene object.
#include <cstring>

#include "header/plyElement.h"
#include "reader/ParserPly.h"

namespace {

// Lists up to this long are gathered on the stack: most faces need no heap
// storage besides the face itself.
constexpr std::int32_t kStackIndices = 64;

}  // namespace

std::int32_t ParserPly::ReadFaces(pObject& object, const plyElement& element) {
  const std::int64_t bytes = InstanceBytes(element, ElementRole::Other);
  const std::int32_t room = bytes > 0 ? InstancesThatFit(element.count, bytes) : TakeEmptyItems(element.count);
  // Releases the faces an earlier face element left.
  object.faces.SetAlloc(room, 0);
  const std::int32_t instances = bytes > 0 ? element.count : room;
  for (std::int32_t i = 0; i < instances; ++i) {
    pFace* face = nullptr;
    ReadFace(object.faces, element, face);
    if (InputCut()) {
      object.faces.Discard(face);
      return i;
    }
    // The list holds the face from here on (and discards one it cannot hold).
    if (face) object.faces.AddItem(face);
  }
  return instances > 0 ? instances : 0;
}

void ParserPly::ReadFace(pFaceList& faces, const plyElement& element, pFace*& face) {
  for (std::int32_t p = 0; p < element.properties.CountItems(); ++p) {
    const plyProperty& property = *element.properties[p];
    // Only a list makes a face: a scalar under the name holds no indices and
    // is passed over with its data like any other property.
    if (!property.IsList() || std::strcmp(property.name, "vertex_indices") != 0) {
      SkipProperty(property);
      continue;
    }

    std::int32_t declared = 0;
    ReadValue(property.countType, declared);
    // A negative count reads no indices and makes no face.
    if (declared < 0) continue;
    const std::int32_t n = ItemsToRead(declared, property.type);

    std::int32_t onStack[kStackIndices];
    CorvelArray<std::int32_t> onHeap(n > kStackIndices ? n : 0, 0);
    std::int32_t* indices = n > kStackIndices ? onHeap.GetItems() : onStack;
    for (std::int32_t i = 0; i < n; ++i) {
      // Each index starts at 0, so a word that spells no number gives 0
      // rather than the index before it.
      std::int32_t index = 0;
      ReadValue(property.type, index);
      if (indices) indices[i] = index;
    }
    // An instance cut short by the end of the input is dropped by the caller.
    if (InputCut()) return;

    // The earlier face of this instance goes first, so that the new one can
    // take its room. Indices are kept as read; nothing compares them with the
    // points.
    faces.Discard(face);
    face = indices ? faces.NewFace(material, n, indices) : nullptr;
  }
}
