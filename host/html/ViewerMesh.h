// ostrel's HTML page - an object as the viewer draws it: its faces split into triangles, and a normal per
// render vertex.
#pragma once

#include <cstdint>
#include <vector>

#include "Vec3.h"
#include "pColour.h"
#include "pMaterial.h"
#include "pObject.h"

// The scene's fit into the unit sphere: world = (point - centre) * scale.
// Face normals and polygon splits are taken in world coordinates, as the
// renderer takes them.
struct ViewerFit {
  Vec3 centre;
  float scale = 1;
};

// The arrays of the page's object (see PAGE.md). The object's faces with
// three vertices or more, all of the object's own and finite, are split into triangles
// as the renderer splits them: triangles as they are, polygons of up to
// kEarClipCorners ear-clipped, larger ones fanned. Normals, for an object
// with faces: the file's, one per vertex, when it has one per vertex;
// otherwise those the renderer makes (CornerNormals, through the same
// passes), each distinct normal at a vertex after the one of its lowest
// corner being an extra render vertex, with the corners that use it
// remapped. A polygon of more than kBlendedCorners corners has its own
// normal at each corner, as the renderer lights it.
struct ViewerMesh {
  bool pointCloud = false;               // no faces: the points are drawn
  std::vector<std::uint32_t> triangles;  // three vertex indices a triangle
  // Packed (CornerNormals::Pack), per render vertex; for a cloud the file's
  // normals, one per point, and empty when it has none.
  std::vector<std::uint32_t> normals;
  std::vector<std::uint32_t> extraVertices;  // render vertex N + k is a copy of vertex extraVertices[k]
  std::vector<std::uint32_t> remap;          // pairs (corner c, render vertex): triangles[c] is drawn with it
  // When face colours are given: rgb per triangle, its face's colour
  // (0 to 1 mapped to 0 to 255, rounded, clamped).
  std::vector<std::uint8_t> triangleColours;
  std::int64_t drawnFaces = 0;
  const pMaterial* material = nullptr;  // the first drawn face's; null when it has none or none is drawn
};

// Builds the mesh on `threads` threads (0: one per hardware thread); the
// outcome does not depend on them. Throws std::bad_alloc when there is no
// room, or when the corners outnumber 32-bit numbers.
// `points`, when not null, are one per vertex in place of the object's (a
// file's doubles about a centre taken in double, fitted by `fit` as they
// are); `faceColours`, when not null, one per face, fill triangleColours.
ViewerMesh MakeViewerMesh(const pObject& object, const ViewerFit& fit, unsigned threads = 0,
                          const pPoint3* points = nullptr, const pColour* faceColours = nullptr);
