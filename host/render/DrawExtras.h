// ostrel's renderer - what the picture and the page take for an object beyond the scene: positions made
// from the file's doubles about a centre taken in double, and a colour per face.
#pragma once

#include <vector>

#include "Vec3.h"
#include "pColour.h"
#include "pObject.h"
#include "pPoint3.h"

struct DrawExtras {
  const pObject* object = nullptr;  // the object they are for; null: none
  // When not empty, one point per vertex drawn in place of the object's:
  // the file's double coordinates less a centre taken in double, so that
  // coordinates far from the origin (UTM's millions of metres) keep the
  // detail a float of their full size cannot. The fit into the unit sphere
  // is then world = (local point - localCentre) * the scene's fitScale.
  std::vector<pPoint3> localPoints;
  Vec3 localCentre;
  // When not empty and the object has no colour per vertex: face f's
  // colour, drawn flat over the face (components 0 to 1).
  std::vector<pColour> faceColours;
  // When not empty: one colour per vertex in place of the object's own (the
  // --colour-by property's, or a splat capture's base colours).
  std::vector<pColour> pointColours;
  // When not empty (a splat capture): each vertex's opacity, 0 to 1.
  std::vector<float> pointOpacity;

  bool Local(const pObject& o) const {
    return &o == object && !localPoints.empty() &&
           localPoints.size() == std::size_t(o.vertices->CountItems());
  }
  bool PointColours(const pObject& o) const {
    return &o == object && !pointColours.empty() && pointColours.size() == std::size_t(o.vertices->CountItems());
  }
  bool PointOpacity(const pObject& o) const {
    return &o == object && !pointOpacity.empty() && pointOpacity.size() == std::size_t(o.vertices->CountItems());
  }
  bool FaceColours(const pObject& o) const {
    return &o == object && !o.colours && !faceColours.empty() &&
           faceColours.size() == std::size_t(o.faces.CountItems());
  }
};
