// Scene library - an object's faces, owned by the list.
#pragma once

#include <cstdint>

#include "CorvelPtrArray.h"
#include "pFace.h"

class pFaceList : public CorvelPtrArray<pFace*> {
public:
  pFaceList(std::int32_t slots, std::int32_t growth) : CorvelPtrArray<pFace*>(slots, growth) {}

  // Deletes the faces held, then makes room for `slots` faces: a list that is
  // filled again holds only the new faces.
  void SetAlloc(std::int32_t slots, std::int32_t growth) {
    DeleteItems();
    CorvelPtrArray<pFace*>::SetAlloc(slots, growth);
  }
};
