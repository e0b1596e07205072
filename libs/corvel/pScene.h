// Scene library - a scene: materials, objects, lights, background colour and its fit into a sphere.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "CorvelPtrArray.h"
#include "KAVappliInterface.h"
#include "pLight.h"
#include "pMaterial.h"
#include "pObject.h"
#include "pPoint3.h"
#include "pSphere.h"
#include "pSpectra.h"

namespace ostrel {
class PlyDocument;
}

class pScene {
public:
  // The six numbers are the starting room and the growth step of the
  // material, object and light lists, in that order.
  pScene(const char* sceneName, std::int32_t materialSlots, std::int32_t materialGrowth,
         std::int32_t objectSlots, std::int32_t objectGrowth, std::int32_t lightSlots,
         std::int32_t lightGrowth);
  ~pScene();
  pScene(const pScene&) = delete;
  pScene& operator=(const pScene&) = delete;

  // Fits the scene into the sphere: computes the bounds of all vertices
  // (non-finite coordinates ignored) and the centre and uniform scale that map
  // them into the sphere, and keeps that transform; the vertices are not
  // changed, and faces are not looked at. Reports its progress to `appli`
  // (when not null) as the stage "preparing", going from `progressFrom` to
  // `progressTo`: the share of the host's progress indicator this step
  // covers, 0 and 1 for all of it. A null sphere computes the bounds only.
  void Preprocess(pSphere* sphere, KAVappliInterface* appli, float progressFrom, float progressTo);

  std::string name;
  pSpectra sceneColour;
  CorvelPtrArray<pMaterial*> materials;
  CorvelPtrArray<pObject*> objects;
  CorvelPtrArray<pLight*> lights;

  // Set by Preprocess. Without a finite vertex the bounds are empty and the
  // transform is the identity.
  bool hasBounds = false;
  pPoint3 boundsMin, boundsMax;
  pPoint3 fitCentre;      // the bounds' centre, which lands on the sphere's centre
  float fitScale = 1;     // world = (vertex - fitCentre) * fitScale + sphere centre
  bool prepared = false;

  // What the file held beyond the scene, when a PLY reader made the scene:
  // every element, property, comment and value (see ostrel/PlyDocument.h);
  // null otherwise. Columns the document shares with the scene view its
  // arrays, so the document is read while the scene lives unchanged, or
  // detached first.
  std::shared_ptr<const ostrel::PlyDocument> document;
};
