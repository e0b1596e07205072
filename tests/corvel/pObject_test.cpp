// Tests - a scene object: its vertex array, its faces, and who releases them.
#include "pObject.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Exercises what a scene object owns: the vertex array it is built with, the faces added to it,
// and the optional normals, colours and texture coordinates. Each test builds its pObject on the
// stack, so the destructor runs when the scope ends and releasing is part of what is tested. A
// test that swaps in another vertex array must delete the first one and clear ownVertices.
TEST(pObject, StartsWithAnEmptyVertexArrayOfItsOwn) {
  pObject object("main");
  EXPECT_EQ(object.name, "main");
  ASSERT_NE(object.vertices, nullptr);
  EXPECT_EQ(object.vertices->CountItems(), 0);
  EXPECT_FALSE(object.HasVertices());
  EXPECT_TRUE(object.OwnVertices());
  EXPECT_EQ(object.faces.CountItems(), 0);
  EXPECT_EQ(pObject(nullptr).name, "");
}

TEST(pObject, HasVerticesOnceItsArrayHoldsPoints) {
  pObject object("main");
  object.vertices->SetAlloc(3, 0);
  EXPECT_FALSE(object.HasVertices()) << "room alone is no vertex";
  for (int i = 0; i < 3; ++i) object.vertices->AddItem(pPoint3(float(i), 0, 0));
  EXPECT_TRUE(object.HasVertices());
  EXPECT_EQ(object.vertices->CountItems(), 3);
  EXPECT_EQ((*object.vertices)[2].x, 2);

  const std::int32_t triangle[3] = {0, 1, 2};
  // Both faces carry the same three indices; the count of 2 below shows that the list does not
  // merge equal faces.
  object.faces.AddItem(object.faces.NewFace(nullptr, 3, triangle));
  object.faces.AddItem(object.faces.NewFace(nullptr, 3, triangle));
  EXPECT_EQ(object.faces.CountItems(), 2);
  // The object's destruction deletes the faces and the points.
}

TEST(pObject, LeavesAVertexArrayThatIsNotItsOwn) {
  CorvelArray<pPoint3>* shared = new CorvelArray<pPoint3>(1, 0);
  shared->AddItem(pPoint3(1, 2, 3));
  {
    pObject object("instance");
    // The array made by the constructor has to go before the pointer is overwritten, or nothing
    // could release it. Clearing ownVertices then keeps the destructor away from the shared array,
    // which this test deletes itself.
    delete object.vertices;
    object.vertices = shared;
    object.ownVertices = false;
    EXPECT_FALSE(object.OwnVertices());
    EXPECT_TRUE(object.HasVertices());
  }
  // The object is destroyed by now, so these reads and the delete below are valid only because it
  // left the array alone.
  ASSERT_EQ(shared->CountItems(), 1);
  EXPECT_EQ((*shared)[0].z, 3);
  delete shared;
}

TEST(pObject, AttributeArraysAreAbsentUntilMadeAndReleasedWithTheObject) {
  pObject object("main");
  EXPECT_EQ(object.normals, nullptr);
  EXPECT_EQ(object.colours, nullptr);
  EXPECT_EQ(object.texCoords, nullptr);

  CorvelArray<pVector3>* normals = object.NewNormals(2);
  ASSERT_NE(normals, nullptr);
  EXPECT_EQ(object.normals, normals);
  EXPECT_EQ(normals->CountItems(), 0);
  normals->AddItem(pVector3(0, 0, 1));
  // Making it again starts afresh, as a second vertex element would.
  ASSERT_NE(object.NewNormals(1), nullptr);
  // Read through object.normals, because the second NewNormals may have replaced the array that
  // the local pointer names.
  EXPECT_EQ(object.normals->CountItems(), 0);
  object.DropNormals();
  EXPECT_EQ(object.normals, nullptr);

  ASSERT_NE(object.NewColours(1), nullptr);
  object.colours->AddItem(pColour(1, 0.5f, 0));
  EXPECT_EQ((*object.colours)[0].alpha, 1) << "a colour without alpha is opaque";
  ASSERT_NE(object.NewTexCoords(0), nullptr);
  object.texCoords->AddItem(pTexCoord(0.25f, 0.75f));
  EXPECT_EQ((*object.texCoords)[0].v, 0.75f);
  // The object's destruction releases both arrays (the sanitizer build checks).
}

TEST(pObject, DefaultPointIsTheOrigin) {
  pPoint3 p;
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, 0);
  EXPECT_EQ(p.z, 0);
  // Checked at compile time: an added member or padding stops the build here.
  static_assert(sizeof(pPoint3) == 3 * sizeof(float), "a point is three floats and nothing more");
  static_assert(sizeof(pColour) == 4 * sizeof(float) && sizeof(pTexCoord) == 2 * sizeof(float),
                "attributes are plain floats");
}

}  // namespace
