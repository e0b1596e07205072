// Scene library - the storage the faces of one list live in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

#include "pFace.h"

class KAVpagePrefaulter;

// Hands out face blocks from large heap blocks, front to back, and releases
// them all at once. Faces are plain data, so releasing needs no walk over them.
class pFaceStore {
public:
  pFaceStore()
      : blocks(nullptr), next(nullptr), limit(nullptr), blockEnd(nullptr), lastMade(nullptr), expected(0), reserved(0) {}
  ~pFaceStore();
  pFaceStore(const pFaceStore&) = delete;
  pFaceStore& operator=(const pFaceStore&) = delete;

  // About `faces` faces are coming: the next heap block is sized for that many
  // triangles. Pages of it that stay unused are never touched.
  void Expect(std::int32_t faces) { expected = faces > 0 ? std::size_t(faces) : 0; }

  // A new face with its own copy of the indices (see pFace), or null when the
  // heap cannot supply its room.
  pFace* Make(pMaterial* material, std::int32_t count, const std::int32_t* indices) {
    const std::size_t size = pFace::BlockSize(count);
    if (std::size_t(limit - next) < size && !Extend(size)) return nullptr;
    pFace* face = new (next) pFace(material, count, indices);
    next += size;
    lastMade = face;
    return face;
  }

  // Gives back the room of a face that is not kept. Only the face made last
  // can be taken back at once; any other keeps its room until Clear.
  void Discard(pFace* face) {
    if (face && face == lastMade) {
      next = reinterpret_cast<unsigned char*>(face);
      lastMade = nullptr;
    }
  }

  // Releases every face made.
  void Clear();
  // No more faces come for now: the thread that faults a large block in
  // ahead of them stops, and later faces fault their stretches in themselves.
  void Settle() { ahead.reset(); }
  // Whether a large block's pages are faulted in ahead of the faces on a
  // thread of their own (off unless asked: a reader on one thread starts none).
  void PrefaultAhead(bool on) { prefault = on; }

  // Room for `bytes` bytes of faces in one stretch, behind the faces made so
  // far, for faces made in place with MakeAt (by any threads) and then
  // kept with Keep; null when the heap cannot supply it. The room is not
  // faulted in: whoever fills it does so. Nothing else may be made until
  // Keep.
  unsigned char* Reserve(std::size_t bytes);
  // Keeps the first `bytes` bytes of the room Reserve gave, whose last face
  // is `last` (null: none); the rest goes back.
  void Keep(std::size_t bytes, pFace* last) {
    next += bytes;
    if (last) lastMade = last;
  }
  // The bytes a face of `count` vertices takes in the store.
  static std::size_t FaceBytes(std::int32_t count) { return pFace::BlockSize(count); }
  // Makes a face at `at`, room of FaceBytes(count) bytes that Reserve gave.
  static pFace* MakeAt(unsigned char* at, pMaterial* material, std::int32_t count,
                       const std::int32_t* indices) {
    return new (at) pFace(material, count, indices);
  }

private:
  struct Block {
    Block* previous;
  };
  // Makes room for at least `size` more bytes of faces: the next stretch of
  // the block in use, or a new block.
  bool Extend(std::size_t size);
  // Starts a new block with room for `size` bytes at least.
  bool NewBlock(std::size_t size);

  Block* blocks;           // the block in use, linked to the earlier ones
  unsigned char* next;     // the first free byte of the block in use
  unsigned char* limit;    // the end of the stretch of the block in use faulted in so far
  unsigned char* blockEnd; // the end of the block in use
  pFace* lastMade;         // the face Discard can take back; null when none
  std::size_t expected;    // faces announced by Expect and not yet given room
  std::size_t reserved;    // bytes of all blocks held
  // A large block's pages are faulted in ahead of the faces on a thread of
  // their own; null for small blocks, or where no thread could be started.
  struct StopPrefaulter {
    void operator()(KAVpagePrefaulter* prefaulter) const;
  };
  std::unique_ptr<KAVpagePrefaulter, StopPrefaulter> ahead;
  bool prefault = false;
  unsigned char* blockStart = nullptr;  // the first face byte of the block in use
};
