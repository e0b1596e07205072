// Scene library - an object's faces, owned by the list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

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
    Settle();
    store.Clear();
    CorvelPtrArrayBase::SetAlloc(slots, growth);
    store.Expect(slots);
    slotsFollowed = 0;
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
    if (list.count >= slotsFollowed) FollowSlots();
    if (CorvelPtrArrayBase::AddItem(face)) return true;
    store.Discard(face);
    return false;
  }

  // A run of faces made in place by any threads at once: ReserveRun gives
  // the room, PlaceFace makes face k of it (each k once, before AddRun),
  // AddRun appends the first ones to the list. A run of faces of one vertex
  // count has a stride; one of varying counts places each face at an
  // offset of its own.
  struct FaceRun {
    unsigned char* room = nullptr;  // face k at room + k * stride
    std::size_t stride = 0;
    void** slots = nullptr;  // the list's slot for face k
    std::int32_t faces = 0;
  };
  // Room for `faces` faces of `count` vertices behind those held, in the
  // store and in the list; false, with nothing changed, when the list has
  // not that many free slots or the heap cannot supply the room. Nothing
  // else may be made or added until AddRun.
  bool ReserveRun(std::int32_t faces, std::int32_t count, FaceRun& run) {
    const std::size_t stride = pFaceStore::FaceBytes(count);
    if (!ReserveRunBytes(faces, std::size_t(faces > 0 ? faces : 0) * stride, run)) return false;
    run.stride = stride;
    return true;
  }
  // The same for faces of varying counts that take `bytes` bytes of the
  // store in all: the sum of pFaceStore::FaceBytes of their counts.
  bool ReserveRunBytes(std::int32_t faces, std::size_t bytes, FaceRun& run) {
    if (faces <= 0 || list.alloc - list.count < faces) return false;
    unsigned char* room = store.Reserve(bytes);
    if (!room) return false;
    run = FaceRun{room, 0, list.items + list.count, faces};
    return true;
  }
  // Face k of a run of one count, with its own copy of the `count` indices.
  static void PlaceFace(const FaceRun& run, std::int32_t k, pMaterial* material, std::int32_t count,
                        const std::int32_t* indices) {
    PlaceFaceAt(run, k, std::size_t(k) * run.stride, material, count, indices);
  }
  // Face k of any run, at byte `at` of its room, which the faces before it
  // in the run fill.
  static void PlaceFaceAt(const FaceRun& run, std::int32_t k, std::size_t at, pMaterial* material,
                          std::int32_t count, const std::int32_t* indices) {
    run.slots[k] = pFaceStore::MakeAt(run.room + at, material, count, indices);
  }
  // Appends the run's first `faces` faces, all placed, in order, which take
  // the first `bytes` bytes of its room; the room of the others goes back.
  void AddRun(const FaceRun& run, std::int32_t faces, std::size_t bytes) {
    store.Keep(bytes, faces > 0 ? static_cast<pFace*>(run.slots[faces - 1]) : nullptr);
    list.count += faces;
  }
  void AddRun(const FaceRun& run, std::int32_t faces) { AddRun(run, faces, std::size_t(faces) * run.stride); }

  // Face i, for 0 <= i < CountItems().
  pFace* operator[](std::int32_t i) const { return static_cast<pFace*>(CorvelPtrArrayBase::operator[](i)); }

  // The faces of a read are all made: the threads that fault the storage
  // in ahead of them stop, until SetAlloc. More faces may still be made and
  // added.
  void Settle();
  // Whether the storage of a large list is faulted in ahead of its faces on
  // threads of their own; off unless asked, so that a reader on one thread
  // starts none.
  void PrefaultAhead(bool on) {
    prefault = on;
    store.PrefaultAhead(on);
  }

private:
  // Faults the slots of a large list in ahead of AddItem, a stretch at a
  // time, on a thread of its own; stops it before the slots move.
  void FollowSlots();
  struct StopPrefaulter {
    void operator()(KAVpagePrefaulter* prefaulter) const;
  };

  pFaceStore store;
  std::unique_ptr<KAVpagePrefaulter, StopPrefaulter> slotsAhead;  // null for a small list
  void** slotsBlock = nullptr;     // the slots slotsAhead faults in
  std::int32_t slotsFollowed = 0;  // the count at which AddItem next calls FollowSlots
  bool prefault = false;
};
