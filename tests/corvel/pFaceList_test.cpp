// Tests - an object's face list: it owns its faces, and SetAlloc deletes those it held.
#include "pFaceList.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

pFace* MakeFace(pFaceList& faces, std::int32_t first, std::int32_t n) {
  std::int32_t indices[8];
  for (std::int32_t i = 0; i < n; ++i) indices[i] = first + i;
  return faces.NewFace(nullptr, n, indices);
}

// Storage that was not released leaks, and storage released twice is a
// double free: the sanitizer build reports either.
TEST(pFaceList, SetAllocDeletesTheFacesItHeld) {
  pFaceList faces(2, 2);
  for (std::int32_t f = 0; f < 5; ++f) faces.AddItem(MakeFace(faces, f, 3));
  ASSERT_EQ(faces.CountItems(), 5);

  faces.SetAlloc(2, 0);
  EXPECT_EQ(faces.CountItems(), 0);
  faces.AddItem(MakeFace(faces, 100, 4));
  faces.AddItem(MakeFace(faces, 200, 3));
  ASSERT_EQ(faces.CountItems(), 2);
  EXPECT_TRUE(faces[0]->IsQuad());
  EXPECT_EQ((*faces[0])[0], 100);
  EXPECT_EQ((*faces[1])[2], 202);

  faces.SetAlloc(0, 0);
  EXPECT_EQ(faces.CountItems(), 0);
  faces.AddItem(MakeFace(faces, 7, 3));  // the destruction deletes this one only
  EXPECT_EQ(faces.CountItems(), 1);
}

TEST(pFaceList, SkipsNullFaces) {
  pFaceList faces(0, 0);
  faces.AddItem(nullptr);
  faces.AddItem(MakeFace(faces, 0, 3));
  faces.SetAlloc(1, 1);
  EXPECT_EQ(faces.CountItems(), 0);
  faces.AddItem(nullptr);
}

// A run's faces are placed in any order and kept up to where the caller
// says; the room behind them goes back to the faces made next, and a run
// the list has no free slots for is refused.
TEST(pFaceList, ARunKeepsItsFirstFacesInOrderAndGivesTheRestBack) {
  pFaceList faces(10, 0);
  faces.AddItem(MakeFace(faces, 0, 4));
  pFaceList::FaceRun run;
  EXPECT_FALSE(faces.ReserveRun(10, 3, run)) << "nine free slots";
  ASSERT_TRUE(faces.ReserveRun(6, 3, run));
  for (std::int32_t k = 5; k >= 0; --k) {
    const std::int32_t indices[3] = {10 * k, 10 * k + 1, 10 * k + 2};
    pFaceList::PlaceFace(run, k, nullptr, 3, indices);
  }
  faces.AddRun(run, 4);
  faces.AddItem(MakeFace(faces, 500, 5));
  ASSERT_EQ(faces.CountItems(), 6);
  EXPECT_TRUE(faces[0]->IsQuad());
  for (std::int32_t k = 0; k < 4; ++k) {
    ASSERT_TRUE(faces[1 + k]->IsTriangle());
    EXPECT_EQ((*faces[1 + k])[0], 10 * k);
    EXPECT_EQ((*faces[1 + k])[2], 10 * k + 2);
  }
  EXPECT_EQ(faces[5]->count, 5);
  EXPECT_EQ((*faces[5])[4], 504);
  // The face made after the run takes the room of the fifth face placed.
  const auto at = [&](std::int32_t f) { return reinterpret_cast<const unsigned char*>(faces[f]); };
  EXPECT_EQ(at(5) - at(4), at(4) - at(3));
}

// Faces of varying counts, placed at offsets of their own and out of order:
// the first ones kept, and the next face made takes the room behind them.
TEST(pFaceList, ARunOfVaryingCountsKeepsEachFaceAtItsOffset) {
  pFaceList faces(8, 0);
  const std::int32_t counts[4] = {3, 0, 5, 4};
  std::size_t offsets[4], bytes = 0;
  for (int k = 0; k < 4; ++k) {
    offsets[k] = bytes;
    bytes += pFaceStore::FaceBytes(counts[k]);
  }
  pFaceList::FaceRun run;
  ASSERT_TRUE(faces.ReserveRunBytes(4, bytes, run));
  for (std::int32_t k = 3; k >= 0; --k) {
    const std::int32_t indices[5] = {10 * k, 10 * k + 1, 10 * k + 2, 10 * k + 3, 10 * k + 4};
    pFaceList::PlaceFaceAt(run, k, offsets[k], nullptr, counts[k], indices);
  }
  faces.AddRun(run, 3, offsets[3]);
  faces.AddItem(MakeFace(faces, 700, 3));
  ASSERT_EQ(faces.CountItems(), 4);
  for (std::int32_t k = 0; k < 3; ++k) {
    ASSERT_EQ(faces[k]->count, counts[k]);
    for (std::int32_t i = 0; i < counts[k]; ++i) EXPECT_EQ((*faces[k])[i], 10 * k + i);
  }
  const auto at = [&](std::int32_t f) { return reinterpret_cast<const unsigned char*>(faces[f]); };
  EXPECT_EQ(std::size_t(at(3) - at(0)), offsets[3]);
  EXPECT_EQ((*faces[3])[2], 702);
}

}  // namespace
