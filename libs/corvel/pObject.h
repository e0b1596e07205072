// Scene library - a named object: its vertex positions and its faces.
#pragma once

#include <string>

#include "CorvelArray.h"
#include "pFaceList.h"
#include "pPoint3.h"

class pObject {
public:
  explicit pObject(const char* objectName);
  ~pObject();
  pObject(const pObject&) = delete;
  pObject& operator=(const pObject&) = delete;

  bool HasVertices() const { return vertices->CountItems() > 0; }
  // True when the vertex array is the object's own, released with it.
  bool OwnVertices() const { return ownVertices; }

  std::string name;
  CorvelArray<pPoint3>* vertices;  // never null
  pFaceList faces;
  bool ownVertices;
};
