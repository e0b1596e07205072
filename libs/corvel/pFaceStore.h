// Scene library - the storage the faces of one list live in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "pFace.h"

// Hands out face blocks from large heap blocks, front to back, and releases
// them all at once. Faces are plain data, so releasing needs no walk over them.
class pFaceStore {
public:
  pFaceStore()
      : blocks(nullptr), next(nullptr), limit(nullptr), blockEnd(nullptr), lastMade(nullptr), expected(0), reserved(0) {}
  ~pFaceStore() { Clear(); }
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

private:
  struct Block {
    Block* previous;
  };
  // Makes room for at least `size` more bytes of faces: the next stretch of
  // the block in use, or a new block.
  bool Extend(std::size_t size);

  Block* blocks;           // the block in use, linked to the earlier ones
  unsigned char* next;     // the first free byte of the block in use
  unsigned char* limit;    // the end of the stretch of the block in use faulted in so far
  unsigned char* blockEnd; // the end of the block in use
  pFace* lastMade;         // the face Discard can take back; null when none
  std::size_t expected;    // faces announced by Expect and not yet given room
  std::size_t reserved;    // bytes of all blocks held
};
