// Tests - the viewer's mesh: faces split as the renderer splits them, faces left out, normals from the file
// or made with creases, and the extra render vertices the creases take.
#include "ViewerMesh.h"

#include <algorithm>
#include <limits>
#include <map>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "CornerNormals.h"
#include "render/RenderScenes.h"

namespace {

ViewerFit FitOf(const pScene& scene) {
  return {Vec3(scene.fitCentre.x, scene.fitCentre.y, scene.fitCentre.z), scene.fitScale};
}

ViewerMesh MeshOf(pScene& scene, unsigned threads = 0) {
  return MakeViewerMesh(*scene.objects[0], FitOf(scene), threads);
}

// The render vertex each corner is drawn with: its vertex, or where remap sends it.
std::vector<std::uint32_t> RenderVertices(const ViewerMesh& mesh) {
  std::vector<std::uint32_t> drawn = mesh.triangles;
  for (std::size_t r = 0; r + 1 < mesh.remap.size(); r += 2) drawn[mesh.remap[r]] = mesh.remap[r + 1];
  return drawn;
}

TEST(ViewerMesh, CubeQuadsSplitIntoTwoTrianglesEachOfTheirOwnCorners) {
  std::unique_ptr<pScene> scene = ReadModel("cube.ply");
  const ViewerMesh mesh = MeshOf(*scene);
  ASSERT_EQ(mesh.triangles.size(), 36u);
  EXPECT_EQ(mesh.drawnFaces, 6);
  EXPECT_FALSE(mesh.pointCloud);
  const pFaceList& faces = scene->objects[0]->faces;
  for (std::int32_t f = 0; f < 6; ++f) {
    const std::int32_t* index = static_cast<const pFace*>(faces[f])->Indices();
    const std::set<std::uint32_t> face(index, index + 4);
    const std::set<std::uint32_t> used(mesh.triangles.begin() + 6 * f, mesh.triangles.begin() + 6 * f + 6);
    EXPECT_EQ(used, face) << "face " << f;
  }
}

TEST(ViewerMesh, CubeCornersKeepThreeNormalsEachThroughTwoExtraVertices) {
  std::unique_ptr<pScene> scene = ReadModel("cube.ply");
  const ViewerMesh mesh = MeshOf(*scene);
  ASSERT_EQ(mesh.extraVertices.size(), 16u);
  ASSERT_EQ(mesh.normals.size(), 8u + 16u);
  for (std::size_t r = 0; r < mesh.remap.size(); r += 2) {
    EXPECT_GE(mesh.remap[r + 1], 8u);
    // The extra vertex copies the corner's own vertex.
    EXPECT_EQ(mesh.extraVertices[mesh.remap[r + 1] - 8], mesh.triangles[mesh.remap[r]]);
  }
  // Each corner of the cube is drawn with three render vertices, whose
  // normals are the three faces' axes there.
  const std::vector<std::uint32_t> drawn = RenderVertices(mesh);
  std::map<std::uint32_t, std::set<std::uint32_t>> normalsAt;
  for (std::size_t c = 0; c < drawn.size(); ++c) {
    normalsAt[mesh.triangles[c]].insert(mesh.normals[drawn[c]]);
    const Vec3 n = CornerNormals::Unpack(mesh.normals[drawn[c]]);
    EXPECT_NEAR(std::max({std::fabs(n.x), std::fabs(n.y), std::fabs(n.z)}), 1, 1e-4);
  }
  ASSERT_EQ(normalsAt.size(), 8u);
  for (const auto& [vertex, normals] : normalsAt) EXPECT_EQ(normals.size(), 3u) << "vertex " << vertex;
}

TEST(ViewerMesh, SmoothModelNeedsNoExtraVerticesOnAnyThreads) {
  std::unique_ptr<pScene> scene = ReadModel("torus.ply");
  const ViewerMesh mesh = MeshOf(*scene);
  EXPECT_TRUE(mesh.extraVertices.empty());
  EXPECT_TRUE(mesh.remap.empty());
  ASSERT_EQ(mesh.normals.size(), std::size_t(scene->objects[0]->vertices->CountItems()));
  for (std::uint32_t n : mesh.normals) ASSERT_NE(n, CornerNormals::kNoNormal);
  const ViewerMesh one = MeshOf(*scene, 1);
  EXPECT_EQ(one.triangles, mesh.triangles);
  EXPECT_EQ(one.normals, mesh.normals);
}

TEST(ViewerMesh, TrianglesAreTheFacesIndicesAndFacesThatCannotBeDrawnAreLeftOut) {
  TestScene test;
  for (int v = 0; v < 5; ++v) test.AddPoint(float(v % 2), float(v / 2), float(v % 3));
  test.AddPoint(std::numeric_limits<float>::infinity(), 0, 0);
  test.AddPoint(0, std::numeric_limits<float>::quiet_NaN(), 0);
  test.AddFace({0, 1, 2});
  test.AddFace({1, 7, 2});   // a vertex the object does not have
  test.AddFace({2, 3});      // too few
  test.AddFace({-1, 2, 3});  // a negative index
  test.AddFace({2, 3, 4});
  test.AddFace({0, 5, 1});   // a vertex at infinity
  test.AddFace({6, 0, 1, 2});  // one that is not a number
  test.AddFace({4, 1, 0});
  test.Prepare();
  const ViewerMesh mesh = MeshOf(test.Scene());
  EXPECT_EQ(mesh.triangles, (std::vector<std::uint32_t>{0, 1, 2, 2, 3, 4, 4, 1, 0}));
  EXPECT_EQ(mesh.drawnFaces, 3);
  EXPECT_EQ(mesh.material, test.material);
  // One normal per render vertex.
  EXPECT_EQ(mesh.normals.size(), 7u + mesh.extraVertices.size());
}

TEST(ViewerMesh, PolygonsSplitAsTheRendererDoesAndLargeOnesHaveTheirOwnNormal) {
  // A flat 10-gon, ear-clipped, and a flat 40-gon, fanned, both facing +z.
  TestScene test;
  for (int count : {10, 40}) {
    std::vector<std::int32_t> face;
    for (int k = 0; k < count; ++k) {
      const double a = 2 * M_PI * k / count;
      face.push_back(test.AddPoint(float(std::cos(a)), float(std::sin(a)), 0));
    }
    test.AddFace(face);
  }
  test.Prepare();
  const ViewerMesh mesh = MeshOf(test.Scene());
  ASSERT_EQ(mesh.triangles.size(), 3u * (8 + 38));
  for (std::uint32_t k = 1; k + 1 < 40; ++k) {
    const std::size_t t = 3 * (8 + k - 1);
    EXPECT_EQ(mesh.triangles[t], 10u);
    EXPECT_EQ(mesh.triangles[t + 1], 10 + k);
    EXPECT_EQ(mesh.triangles[t + 2], 10 + k + 1);
  }
  const std::vector<std::uint32_t> drawn = RenderVertices(mesh);
  for (std::uint32_t v : drawn) EXPECT_NEAR(CornerNormals::Unpack(mesh.normals[v]).z, 1, 1e-4);
}

TEST(ViewerMesh, FileNormalsAreUsedAsGivenOnePerVertex) {
  TestScene test;
  const std::vector<Vec3> given = {{0, 0, 2}, {0.6f, 0.8f, 0}, {0, 0, 0}};
  CorvelArray<pVector3>* normals = test.Main().NewNormals(3);
  for (const Vec3& n : given) {
    test.AddPoint(float(normals->CountItems()), 0, 0);
    normals->AddItem(pVector3(n.x, n.y, n.z));
  }
  test.AddFace({0, 1, 2});
  test.Prepare();
  const ViewerMesh mesh = MeshOf(test.Scene());
  EXPECT_EQ(mesh.normals,
            (std::vector<std::uint32_t>{CornerNormals::Pack(Vec3(0, 0, 1)),
                                        CornerNormals::Pack(Vec3(0.6f, 0.8f, 0)), CornerNormals::kNoNormal}));
  EXPECT_TRUE(mesh.extraVertices.empty());
}

TEST(ViewerMesh, ObjectWithoutFacesIsAPointCloud) {
  TestScene test;
  test.AddPoint(0, 0, 0);
  test.AddPoint(1, 1, 1);
  test.Prepare();
  const ViewerMesh mesh = MeshOf(test.Scene());
  EXPECT_TRUE(mesh.pointCloud);
  EXPECT_TRUE(mesh.triangles.empty());
  EXPECT_TRUE(mesh.normals.empty());
}

}  // namespace
