// ostrel - which of the file's elements made the object's vertices and faces, so that the exports can
// take per-vertex and per-face properties from the document in step with the object.
#pragma once

#include "PlyDocument.h"
#include "pObject.h"

// The last "vertex" element (a later one replaces the points of an earlier
// one) when its instances read are the object's vertices; null otherwise.
const ostrel::PlyElementInfo* VertexElementOf(const ostrel::PlyDocument& document, const pObject& object);

// The last "face" element when instance i of it made the object's face i,
// for every instance read (each made one face, of the corners its index
// list holds; strip triangles follow); null otherwise, or when it has no
// index list.
const ostrel::PlyElementInfo* FaceElementOf(const ostrel::PlyDocument& document, const pObject& object);
