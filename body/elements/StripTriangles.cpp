// Body reader - the triangles of triangle strips, gathered apart from the faces until the body ends.
#include "elements/StripTriangles.h"

#include "pFaceList.h"

void StripTriangles::MoveTo(pFaceList& faces, pMaterial* material) {
  for (std::int32_t i = 0; i < triangles.CountItems(); ++i)
    if (pFace* face = faces.NewFace(material, 3, triangles[i].corners)) faces.AddItem(face);
  triangles.MakeEmpty();
  StartStrip();
}
