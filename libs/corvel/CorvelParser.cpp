// Scene library - the scene-building parser base: makes the scene's named items and prints summaries.
#include "CorvelParser.h"

#include <cassert>
#include <new>

CorvelParser::CorvelParser() : scene(nullptr) {}

CorvelParser::~CorvelParser() { delete scene; }

void CorvelParser::Reset() {
  delete scene;
  scene = nullptr;
}

pMaterial* CorvelParser::NewMaterial(const char* name) {
  assert(scene);
  pMaterial* item = new pMaterial(name);
  // A list that cannot grow fails like the allocation of the item would.
  if (!scene->materials.AddItem(item)) throw std::bad_alloc();
  return item;
}

pObject* CorvelParser::NewObject(const char* name) {
  assert(scene);
  pObject* item = new pObject(name);
  // A list that cannot grow fails like the allocation of the item would.
  if (!scene->objects.AddItem(item)) throw std::bad_alloc();
  return item;
}

pDirectionalLight* CorvelParser::NewDirectionalLight(const char* name, const pVector3& direction) {
  assert(scene);
  pDirectionalLight* item = new pDirectionalLight(name, direction);
  // A list that cannot grow fails like the allocation of the item would.
  if (!scene->lights.AddItem(item)) throw std::bad_alloc();
  return item;
}
