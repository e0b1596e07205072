// Tests - a scene: its lists when new, and Preprocess's bounds and fit into the sphere.
#include "pScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "support/ProgressRecorder.h"

namespace {

// Checks what a new scene holds and what Preprocess works out from the vertices of its objects: a
// box around the finite points, and the centre and scale that fit this box into a given sphere.
// Tests fill a scene through AddObject, call Preprocess and read the results from the scene's own
// fields. Where a box is expected, hasBounds is asserted before the bounds are looked at. The last
// test compares the progress reports instead.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Makes an object with exactly these points and puts it into the scene's list. An empty vector
// gives an object without vertices, which some cases need. The returned pointer serves to change
// the object later; no test deletes it.
pObject* AddObject(pScene& scene, const std::vector<pPoint3>& points) {
  pObject* object = new pObject("object");
  object->vertices->SetAlloc(std::int32_t(points.size()), 0);
  for (const pPoint3& p : points) object->vertices->AddItem(p);
  scene.objects.AddItem(object);
  return object;
}

// EXPECT_FLOAT_EQ allows a difference of four units in the last place, so rounding in the fit does
// not fail a test.
void ExpectPoint(const pPoint3& p, float x, float y, float z) {
  EXPECT_FLOAT_EQ(p.x, x);
  EXPECT_FLOAT_EQ(p.y, y);
  EXPECT_FLOAT_EQ(p.z, z);
}

TEST(pScene, StartsEmpty) {
  pScene scene("test", 8, 4, 16, 8, 16, 16);
  EXPECT_EQ(scene.name, "test");
  EXPECT_EQ(scene.materials.CountItems(), 0);
  EXPECT_EQ(scene.objects.CountItems(), 0);
  EXPECT_EQ(scene.lights.CountItems(), 0);
  EXPECT_FALSE(scene.prepared);
}

TEST(pScene, BoundsSpanTheFiniteVerticesOfAllObjects) {
  pScene scene("test", 8, 4, 16, 8, 16, 16);
  // Only (1, 2, 3), (0, -2, 1) and, in the third object, (4, 0, -3) are wholly finite, which gives
  // the box from (0, -2, -3) to (4, 2, 3). The object without vertices between them must not
  // disturb it.
  AddObject(scene, {{1, 2, 3}, {kNaN, 0, 0}, {0, -2, 1}, {0.5f, kNaN, 0.5f}});
  AddObject(scene, {});
  AddObject(scene, {{4, 0, -3}, {-kInf, 1, 1}, {1, kInf, 1}, {1, 1, -kInf}, {kNaN, kNaN, kNaN}});
  pSphere sphere(pPoint3(10, 0, 0), 2);
  scene.Preprocess(&sphere, nullptr, 0, 1);
  EXPECT_TRUE(scene.prepared);
  ASSERT_TRUE(scene.hasBounds);
  ExpectPoint(scene.boundsMin, 0, -2, -3);
  ExpectPoint(scene.boundsMax, 4, 2, 3);
  // The centre of the bounds lands on the sphere's centre; half the diagonal
  // (sqrt(16 + 16 + 36) / 2) on its radius.
  ExpectPoint(scene.fitCentre, 2, 0, 0);
  EXPECT_FLOAT_EQ(scene.fitScale, 2 / std::sqrt(17.0f));
  // The vertices themselves are not moved.
  ExpectPoint((*scene.objects[0]->vertices)[0], 1, 2, 3);
}

TEST(pScene, NoFiniteVertexLeavesEmptyBoundsAndTheIdentity) {
  // Three ways to have no finite vertex: no object, one object without vertices, and two objects
  // whose points each have a coordinate that is NaN or infinite.
  const std::vector<std::vector<pPoint3>> scenes[] = {
      {},
      {{}},
      {{{kNaN, 0, 0}}, {{0, kInf, 0}, {0, 0, -kInf}}},
  };
  for (const auto& objects : scenes) {
    SCOPED_TRACE(std::to_string(objects.size()) + " objects");
    pScene local("local", 1, 1, 1, 1, 1, 1);
    for (const auto& points : objects) AddObject(local, points);
    pSphere unit(pPoint3(), 1);
    local.Preprocess(&unit, nullptr, 0, 1);
    EXPECT_TRUE(local.prepared);
    EXPECT_FALSE(local.hasBounds);
    ExpectPoint(local.fitCentre, 0, 0, 0);
    EXPECT_EQ(local.fitScale, 1);
  }
}

TEST(pScene, SinglePointIsCentredWithoutScaling) {
  pScene scene("test", 8, 4, 16, 8, 16, 16);
  AddObject(scene, {{3, -4, 5}, {3, -4, 5}});
  pSphere unit(pPoint3(), 1);
  scene.Preprocess(&unit, nullptr, 0, 1);
  ASSERT_TRUE(scene.hasBounds);
  ExpectPoint(scene.boundsMin, 3, -4, 5);
  ExpectPoint(scene.boundsMax, 3, -4, 5);
  ExpectPoint(scene.fitCentre, 3, -4, 5);
  // Two equal points span a box with a diagonal of 0, and dividing the radius by that would give
  // infinity, so the scale stays 1.
  EXPECT_EQ(scene.fitScale, 1);
}

TEST(pScene, HugeFiniteBoundsGiveAFiniteFit) {
  pScene scene("test", 8, 4, 16, 8, 16, 16);
  const float big = std::numeric_limits<float>::max();
  // The box is twice the largest float wide, which overflows to infinity in float arithmetic.
  AddObject(scene, {{-big, -big, -big}, {big, big, big}});
  pSphere unit(pPoint3(), 1);
  scene.Preprocess(&unit, nullptr, 0, 1);
  ASSERT_TRUE(scene.hasBounds);
  ExpectPoint(scene.fitCentre, 0, 0, 0);
  EXPECT_TRUE(std::isfinite(scene.fitScale));
  // An infinite diagonal would give a scale of 0, which is finite, so this second check is needed.
  // The exact scale is about 1.7e-39, below the smallest normal float, and so it is above 0 only
  // as a subnormal.
  EXPECT_GT(scene.fitScale, 0);
}

TEST(pScene, PreprocessAgainFollowsTheVertices) {
  pScene scene("test", 8, 4, 16, 8, 16, 16);
  pObject* object = AddObject(scene, {{0, 0, 0}, {2, 2, 2}});
  pSphere unit(pPoint3(), 1);
  scene.Preprocess(&unit, nullptr, 0, 1);
  ASSERT_TRUE(scene.hasBounds);
  // Takes the points away again. The second run must reset hasBounds and the scale and not keep
  // those of the first.
  object->vertices->SetAlloc(0, 0);
  scene.Preprocess(&unit, nullptr, 0, 1);
  EXPECT_FALSE(scene.hasBounds);
  EXPECT_EQ(scene.fitScale, 1);
}

TEST(pScene, WithoutASphereOnlyTheBoundsAreKept) {
  pScene scene("test", 8, 4, 16, 8, 16, 16);
  AddObject(scene, {{-1, -1, -1}, {3, 1, 1}});
  scene.Preprocess(nullptr, nullptr, 0, 1);
  ASSERT_TRUE(scene.hasBounds);
  ExpectPoint(scene.boundsMax, 3, 1, 1);
  // The middle of this box is (1, 0, 0), so a centre of 0 shows that no fit was made.
  ExpectPoint(scene.fitCentre, 0, 0, 0);
  EXPECT_EQ(scene.fitScale, 1);
}

TEST(pScene, PreprocessReportsItsShareOfTheProgressInOrder) {
  pScene scene("test", 8, 4, 16, 8, 16, 16);
  // Enough vertices for reports between the first and the last.
  AddObject(scene, std::vector<pPoint3>((std::size_t(1) << 20) + 5, pPoint3(1, 2, 3)));
  // The two objects together hold 2^21 vertices, and the halfway mark lies five vertices before
  // the end of the first.
  AddObject(scene, std::vector<pPoint3>((std::size_t(1) << 20) - 5, pPoint3(1, 2, 3)));
  ProgressRecorder progress;
  pSphere unit(pPoint3(), 1);
  scene.Preprocess(&unit, &progress, 0.25f, 0.75f);
  // The share runs from 0.25 to 0.75, so half the vertices stand at 0.25 + 0.5 * 0.5 = 0.5. The
  // end value comes twice, once with the last vertices and once to close the share. These
  // fractions are exact in float, so comparing with == works.
  const std::vector<std::pair<std::string, float>> expected = {
      {"preparing", 0.25f}, {"preparing", 0.5f}, {"preparing", 0.75f}, {"preparing", 0.75f}};
  EXPECT_EQ(progress.reports, expected);

  // An empty scene opens and closes its share all the same.
  pScene empty("empty", 8, 4, 16, 8, 16, 16);
  progress.reports.clear();
  empty.Preprocess(&unit, &progress, 0, 1);
  EXPECT_EQ(progress.reports, (std::vector<std::pair<std::string, float>>{{"preparing", 0}, {"preparing", 1}}));
}

}  // namespace
