// Scene library - a named object: its vertex positions and its faces.
#include "pObject.h"

pObject::pObject(const char* objectName)
    : name(objectName ? objectName : ""), vertices(new CorvelArray<pPoint3>(0, 0)), faces(0, 0),
      ownVertices(true) {}

pObject::~pObject() {
  if (ownVertices) delete vertices;
}
