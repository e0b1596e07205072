// Tests - a face: its own copy of the indices, its count, and its kind.
#include "pFace.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "pMaterial.h"

namespace {

TEST(pFace, KeepsItsOwnCopyOfTheIndices) {
  std::int32_t* buffer = static_cast<std::int32_t*>(std::malloc(4 * sizeof(std::int32_t)));
  ASSERT_NE(buffer, nullptr);
  const std::int32_t given[4] = {4, 8, -15, 1 << 30};
  for (int i = 0; i < 4; ++i) buffer[i] = given[i];
  pMaterial material("default material");
  pFace face(&material, 4, buffer);
  for (int i = 0; i < 4; ++i) buffer[i] = -1;
  std::free(buffer);  // the caller releases its array right away

  EXPECT_EQ(face.material, &material);
  ASSERT_EQ(face.count, 4);
  EXPECT_NE(face.indices, nullptr);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(face[i], given[i]) << "index " << i;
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
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    pFace face(nullptr, c.count, c.indices);
    EXPECT_EQ(face.count, 0);
    EXPECT_EQ(face.indices, nullptr);
    EXPECT_FALSE(face.IsTriangle());
    EXPECT_FALSE(face.IsQuad());
  }
}

TEST(pFace, KindFollowsTheVertexCount) {
  const std::int32_t indices[6] = {0, 1, 2, 3, 4, 5};
  for (std::int32_t n = 1; n <= 6; ++n) {
    SCOPED_TRACE(std::to_string(n) + " vertices");
    pFace face(nullptr, n, indices);
    EXPECT_EQ(face.count, n);
    EXPECT_EQ(face.IsTriangle(), n == 3);
    EXPECT_EQ(face.IsQuad(), n == 4);
    EXPECT_EQ(face[n - 1], n - 1);
  }
}

}  // namespace
