// Body reader - one vertex instance's values and the object's arrays they go to: points and attributes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "values/ColourComponent.h"
#include "plan/ElementPlan.h"
#include "pObject.h"

// The values one vertex instance gives, by slot (see StepAction): those no
// step fills keep these defaults, 0 everywhere but alpha, which is 1. Colour
// components are held as decoded, before scaling.
struct VertexRecord {
  float values[kVertexSlots] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0};
};

// The arrays of the object that one vertex element fills: its points, and
// the attribute arrays the element's plan has, one item per point.
class VertexArrays {
public:
  // Empties the object's points and makes room for `room`; gives the object
  // a fresh array, with the same room, for each attribute the plan has, and
  // drops those it lacks, so that a later vertex element replaces the
  // attributes with the points. An array the heap cannot supply is left
  // absent. Sets the object's colour precision and alpha from the plan.
  VertexArrays(pObject& object, const VertexPlan& plan, std::int32_t room);
  VertexArrays(const VertexArrays&) = delete;
  VertexArrays& operator=(const VertexArrays&) = delete;

  // Adds one vertex: its point and an item to every attribute array held,
  // colour components scaled by the type of the step that filled them.
  void Add(const VertexRecord& record) {
    points.AddItem(pPoint3(record.values[0], record.values[1], record.values[2]));
    if (attributes) AddAttributes(record);
  }
  // Adds the record's item to every attribute array held.
  void AddAttributes(const VertexRecord& record);

  // Whether every array held holds as many items as the points and has room
  // for `count` more without growing.
  bool HasRoom(std::size_t count) const;
  // Writes the record's items into slot `count + k` of every array held,
  // which has room for it, without counting them: threads may place the
  // items of different slots at once. Commit then counts `placed` more.
  void Place(std::size_t k, const VertexRecord& record);
  void Commit(std::int32_t placed);

  // Drops every attribute array that holds other than as many items as the
  // points, which only a heap that could not grow one of them leaves.
  void Finish();

  CorvelArray<pPoint3>& points;
  // Null when absent. `attributes`: any of them is held.
  CorvelArray<pVector3>* normals;
  CorvelArray<pColour>* colours;
  CorvelArray<pTexCoord>* texCoords;
  bool attributes;
  // The type of each colour component, red to alpha; 0 (no type: kept as
  // read) for one no step fills.
  std::int32_t colourTypes[4];

private:
  pColour ColourOf(const VertexRecord& record) const {
    const float* c = record.values + kColourSlot;
    return pColour(ColourComponent(colourTypes[0], c[0]), ColourComponent(colourTypes[1], c[1]),
                   ColourComponent(colourTypes[2], c[2]), ColourComponent(colourTypes[3], c[3]));
  }

  pObject& object;
};
