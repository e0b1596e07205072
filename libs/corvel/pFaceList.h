// Scene library - an object's faces, owned by the list.
#pragma once

#include <cstdint>

#include "CorvelPtrArrayBase.h"
#include "pFace.h"
#include "pFaceStore.h"

// The faces of an object, in adding order. The list makes its faces in its
// own store and releases them all with SetAlloc or its destruction.
class pFaceList : public CorvelPtrArrayBase {
public:
  pFaceList(std::int32_t slots, std::int32_t growth) : CorvelPtrArrayBase(slots, growth) { store.Expect(slots); }
  ~pFaceList() override;

  // Releases the faces held, then makes room for `slots` faces: a list that is
  // filled again holds only the new faces.
  void SetAlloc(std::int32_t slots, std::int32_t growth) {
    store.Clear();
    CorvelPtrArrayBase::SetAlloc(slots, growth);
    store.Expect(slots);
  }

  // A face of `count` vertices with its own copy of the indices, made in the
  // list's storage; null when the heap cannot supply it. The face is not in
  // the list until AddItem puts it there; one that is not kept goes back
  // with Discard.
  pFace* NewFace(pMaterial* material, std::int32_t count, const std::int32_t* indices) {
    return store.Make(material, count, indices);
  }
  void Discard(pFace* face) { store.Discard(face); }

  // Appends a face made by NewFace (or null). When the list cannot grow the
  // face is discarded and the result is false.
  bool AddItem(pFace* face) {
    if (CorvelPtrArrayBase::AddItem(face)) return true;
    store.Discard(face);
    return false;
  }

  // Face i, for 0 <= i < CountItems().
  pFace* operator[](std::int32_t i) const { return static_cast<pFace*>(CorvelPtrArrayBase::operator[](i)); }

private:
  pFaceStore store;
};
