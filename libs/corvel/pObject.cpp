// Scene library - a named object: its vertex positions, optional per-vertex attributes, and its faces.
#include "pObject.h"

#include <new>

namespace {

// A fresh array of `slots` items in place of `held`; null, with `held`
// released all the same, when the heap cannot supply one.
template <typename T>
CorvelArray<T>* Replace(CorvelArray<T>*& held, std::int32_t slots) {
  delete held;
  held = new (std::nothrow) CorvelArray<T>(slots, 0);
  if (held && slots > 0 && !held->GetItems()) {
    delete held;
    held = nullptr;
  }
  return held;
}

template <typename T>
void Drop(CorvelArray<T>*& held) {
  delete held;
  held = nullptr;
}

}  // namespace

pObject::pObject(const char* objectName)
    : name(objectName ? objectName : ""), vertices(new CorvelArray<pPoint3>(0, 0)), faces(0, 0),
      ownVertices(true) {}

pObject::~pObject() {
  if (ownVertices) delete vertices;
  DropNormals();
  DropColours();
  DropTexCoords();
}

CorvelArray<pVector3>* pObject::NewNormals(std::int32_t slots) { return Replace(normals, slots); }
CorvelArray<pColour>* pObject::NewColours(std::int32_t slots) { return Replace(colours, slots); }
CorvelArray<pTexCoord>* pObject::NewTexCoords(std::int32_t slots) { return Replace(texCoords, slots); }
void pObject::DropNormals() { Drop(normals); }
void pObject::DropColours() { Drop(colours); }
void pObject::DropTexCoords() { Drop(texCoords); }
