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

}  // namespace
