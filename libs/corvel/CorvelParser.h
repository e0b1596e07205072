// Scene library - the scene-building parser base: makes the scene's named items and prints summaries.
#pragma once

#include <cstdint>

#include "KAVtextBufferedOutput.h"
#include "pDirectionalLight.h"
#include "pMaterial.h"
#include "pObject.h"
#include "pScene.h"
#include "pVector3.h"

// Parts of the summary that Output prints, as bits of its flag word.
enum : std::uint32_t {
  CORVEL_OUTPUT_SCENE = 1u << 2,      // the scene's name and colour
  CORVEL_OUTPUT_OBJECTS = 1u << 3,    // per object: vertices and faces by kind
  CORVEL_OUTPUT_MATERIALS = 1u << 5,  // per material: colours and factor
  CORVEL_OUTPUT_LIGHTS = 1u << 6,     // per light: direction and colours
  CORVEL_OUTPUT_BOUNDS = 1u << 9,     // the bounds and the fit into the sphere
};

class CorvelParser {
public:
  CorvelParser();
  // Releases a scene still under construction.
  virtual ~CorvelParser();
  CorvelParser(const CorvelParser&) = delete;
  CorvelParser& operator=(const CorvelParser&) = delete;

  // Prints a summary of the scene on the stream; `flags` selects its parts.
  static void Output(KAVtextBufferedOutput& out, pScene* scene, std::uint32_t flags);

  pScene* scene;  // the scene under construction, or null

protected:
  // Back to the starting state: a scene still under construction (never
  // handed over) is released and `scene` is null.
  void Reset();
  // Each adds a new item to `scene`, which must be set and owns the item.
  pMaterial* NewMaterial(const char* name);
  pObject* NewObject(const char* name);
  pDirectionalLight* NewDirectionalLight(const char* name, const pVector3& direction);
};
