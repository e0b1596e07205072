// Scene library - a named object: its vertex positions, optional per-vertex attributes, and its faces.
#pragma once

#include <cstdint>
#include <string>

#include "CorvelArray.h"
#include "pColour.h"
#include "pFaceList.h"
#include "pPoint3.h"
#include "pTexCoord.h"
#include "pVector3.h"

// How a source stored the colour components, so that a writer can keep
// their precision: as integers of 8 or 16 bits (0 to 255 or 65535), or as
// floating point.
enum : std::int32_t {
  CORVEL_COLOUR_FLOAT = 0,
  CORVEL_COLOUR_8BIT = 8,
  CORVEL_COLOUR_16BIT = 16,
};

class pObject {
public:
  explicit pObject(const char* objectName);
  // Releases the vertex array (when the object owns it) and every attribute array.
  ~pObject();
  pObject(const pObject&) = delete;
  pObject& operator=(const pObject&) = delete;

  bool HasVertices() const { return vertices->CountItems() > 0; }
  // True when the vertex array is the object's own, released with it.
  bool OwnVertices() const { return ownVertices; }

  // The per-vertex attribute arrays are absent (null) unless made; a made
  // one holds item i for vertex i, as many items as `vertices` holds once
  // the object is complete. Each New... gives the object an empty array of
  // its own (releasing one it held) with room for `slots` items; null when
  // the heap cannot supply it. Drop... releases the array and leaves null.
  CorvelArray<pVector3>* NewNormals(std::int32_t slots);
  CorvelArray<pColour>* NewColours(std::int32_t slots);
  CorvelArray<pTexCoord>* NewTexCoords(std::int32_t slots);
  void DropNormals();
  void DropColours();
  void DropTexCoords();

  std::string name;
  CorvelArray<pPoint3>* vertices;  // never null
  pFaceList faces;
  bool ownVertices;

  CorvelArray<pVector3>* normals = nullptr;     // owned; unit length as a rule, not enforced
  CorvelArray<pColour>* colours = nullptr;      // owned
  CorvelArray<pTexCoord>* texCoords = nullptr;  // owned
  // Meaningful while `colours` is set: the source's precision
  // (CORVEL_COLOUR_...) and whether it had an alpha component.
  std::int32_t colourPrecision = CORVEL_COLOUR_FLOAT;
  bool colourAlpha = false;
};
