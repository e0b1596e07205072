// Tests - a face: its own copy of the indices, its count, and its kind.
#include "pFace.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "pFaceStore.h"
#include "pMaterial.h"

namespace {

TEST(pFace, KeepsItsOwnCopyOfTheIndices) {
  std::int32_t* buffer = static_cast<std::int32_t*>(std::malloc(4 * sizeof(std::int32_t)));
  ASSERT_NE(buffer, nullptr);
  const std::int32_t given[4] = {4, 8, -15, 1 << 30};
  for (int i = 0; i < 4; ++i) buffer[i] = given[i];
  pMaterial material("default material");
  pFaceStore store;
  pFace* face = store.Make(&material, 4, buffer);
  for (int i = 0; i < 4; ++i) buffer[i] = -1;
  std::free(buffer);  // the caller releases its array right away

  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->material, &material);
  ASSERT_EQ(face->count, 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ((*face)[i], given[i]) << "index " << i;
}

TEST(pFace, NoVerticesGiveAnEmptyFace) {
  const std::int32_t indices[3] = {0, 1, 2};
  const struct {
    const char* what;
    std::int32_t count;
    const std::int32_t* indices;
  } cases[] = {
      {"zero count", 0, indices},
      {"negative count", -3, indices},
      {"most negative count", INT32_MIN, indices},
      {"no index array", 3, nullptr},
  };
  pFaceStore store;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    pFace* face = store.Make(nullptr, c.count, c.indices);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->count, 0);
    EXPECT_FALSE(face->IsTriangle());
    EXPECT_FALSE(face->IsQuad());
  }
}

TEST(pFace, KindFollowsTheVertexCount) {
  const std::int32_t indices[6] = {0, 1, 2, 3, 4, 5};
  pFaceStore store;
  for (std::int32_t n = 1; n <= 6; ++n) {
    SCOPED_TRACE(std::to_string(n) + " vertices");
    pFace* face = store.Make(nullptr, n, indices);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->count, n);
    EXPECT_EQ(face->IsTriangle(), n == 3);
    EXPECT_EQ(face->IsQuad(), n == 4);
    EXPECT_EQ((*face)[n - 1], n - 1);
  }
}

// Faces of every size packed one behind the other, across many heap blocks:
// each keeps its own indices (the sanitizer build sees any overlap or
// overrun), and a discarded face's room goes to the next one.
TEST(pFaceStore, PacksFacesOfAnySizeWithoutOverlap) {
  pFaceStore store;
  store.Expect(10);
  std::int32_t indices[300];
  for (std::int32_t i = 0; i < 300; ++i) indices[i] = i * 7;
  std::vector<pFace*> made;
  for (std::int32_t f = 0; f < 6000; ++f) {
    const std::int32_t n = f % 301;
    pFace* face = store.Make(nullptr, n, indices);
    ASSERT_NE(face, nullptr);
    ASSERT_EQ(reinterpret_cast<std::uintptr_t>(face) % alignof(pFace), 0u);
    made.push_back(face);
  }
  for (std::int32_t f = 0; f < 6000; ++f) {
    ASSERT_EQ(made[f]->count, f % 301);
    for (std::int32_t i = 0; i < made[f]->count; ++i) ASSERT_EQ((*made[f])[i], i * 7) << "face " << f;
  }

  pFace* last = store.Make(nullptr, 3, indices);
  store.Discard(last);
  EXPECT_EQ(store.Make(nullptr, 4, indices), last) << "the discarded room is used again";
  store.Discard(made[0]);  // not the last made: it keeps its room and its indices
  EXPECT_EQ(made[5]->count, 5);

  store.Clear();
  pFace* again = store.Make(nullptr, 3, indices);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ((*again)[2], 14);
}

// A large block is faulted in a stretch at a time as faces fill it: faces on
// both sides of every stretch's end keep their indices.
TEST(pFaceStore, FillsALargeBlockAcrossItsStretches) {
  pFaceStore store;
  store.Expect(400000);
  std::vector<pFace*> made;
  for (std::int32_t f = 0; f < 400000; ++f) {
    const std::int32_t indices[3] = {f, f + 1, -f};
    made.push_back(store.Make(nullptr, 3, indices));
    ASSERT_NE(made.back(), nullptr);
  }
  for (std::int32_t f = 0; f < 400000; ++f) {
    ASSERT_EQ(made[f]->count, 3);
    ASSERT_EQ((*made[f])[0], f);
    ASSERT_EQ((*made[f])[2], -f);
  }
  // One block of 400000 triangles: the faces follow each other.
  EXPECT_EQ(reinterpret_cast<const char*>(made.back()) - reinterpret_cast<const char*>(made.front()),
            std::ptrdiff_t(399999) * 24);
}

}  // namespace
