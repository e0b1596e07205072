// ostrel's renderer - smooth normals at the corners of a model's faces, from the faces around each vertex,
// split at creases.
#pragma once

#include <cstdint>

#include "Vec3.h"
#include "WorkArray.h"
#include "pFace.h"

// The normal at each corner of an object's drawn faces, for a model whose
// file gives none. The faces around a vertex are grouped by direction: each
// group starts from the face of the lowest corner number not yet within the
// crease angle of an earlier group's first face, and takes every face within
// that angle of it (after kMaxGroups groups, each face joins the nearest).
// A corner's normal is the sum of its group's face normals, each weighted by
// its face's area, made unit. A cube's corners thus stay sharp and a
// tessellated sphere's turn smooth.
//
// Built in passes that threads share: AddFace for every face, then Layout
// once, then FileCorners for every face and Smooth for every vertex. The
// outcome does not depend on which thread did what, nor in what order: the
// groups are chosen by corner number and the sums are taken in integers.
// The work is a few steps per corner and per vertex whatever the model
// (a vertex's corners are visited at most a few times kMaxGroups each). It
// keeps 4 bytes per face and per corner; while it is built it takes 16 more
// per face, 8 per vertex and 8 per corner.
class CornerNormals {
public:
  static constexpr float kCreaseDegrees = 60;
  static constexpr int kMaxGroups = 8;
  // The packed value of no normal (a corner of a face without area): no
  // unit vector packs to it, as 16-bit coordinates run from -32767 up.
  static constexpr std::uint32_t kNoNormal = 0x80008000u;

  // Room for an object of this many faces and vertices; throws
  // std::bad_alloc when there is none.
  CornerNormals(std::int32_t faces, std::int32_t vertices);

  // Pass 1: face `f`, null when it is not drawn or its corners need no
  // normals (it takes no part then), with its normal scaled by its area
  // (any length, zero for a face without area). Each face once, on any
  // thread.
  void AddFace(std::int32_t f, const pFace* face, Vec3 areaNormal);
  // Pass 2, on one thread: numbers the corners. False, with no normals to
  // come, when the object has more corners than 32-bit numbers can hold.
  bool Layout();
  // Pass 3: files face f's corners under their vertices, for each face
  // given to AddFace (Taken), once, on any thread.
  bool Taken(std::int32_t f) const { return cornerStart[std::size_t(f) + 1] > cornerStart[std::size_t(f)]; }
  void FileCorners(std::int32_t f, const pFace& face);
  // Pass 4: the normals of the corners at vertices [from, to); then the
  // room of the passes is given back once every vertex is done (Release).
  void Smooth(std::int32_t from, std::int32_t to);
  void Release();

  // The unit normal at corner k of face f as given to AddFace; zero where
  // the faces around have no area.
  Vec3 At(std::int32_t f, std::int32_t k) const { return Unpack(Packed(f, k)); }
  // The same, packed; kNoNormal where At gives zero.
  std::uint32_t Packed(std::int32_t f, std::int32_t k) const {
    return normals[std::size_t(cornerStart[f]) + k];
  }

  // A unit vector in 32 bits (octahedral mapping, 16 bits a coordinate).
  static std::uint32_t Pack(Vec3 unit);
  static Vec3 Unpack(std::uint32_t packed);

private:
  struct FaceNormal {
    Vec3 unit;
    float area;  // the weight: twice the face's area
  };
  struct Filed {
    std::uint32_t face, corner;
  };

  std::int32_t faceCount, vertexCount;
  WorkArray<std::uint32_t> cornerStart;   // per face and one more: after Layout, its first corner
  WorkArray<std::uint32_t> vertexStart;   // per vertex and one more: first filed corner
  WorkArray<std::uint32_t> vertexFilled;  // per vertex: corners counted, then filed so far
  WorkArray<FaceNormal> faceNormals;
  WorkArray<Filed> filed;                 // by vertex
  WorkArray<std::uint32_t> normals;       // by corner, packed
};
