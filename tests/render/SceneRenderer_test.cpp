// Tests - what the renderer's image shows: size, background, the model, its lighting, depth and faces it
// leaves out.
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "PolygonSplit.h"
#include "RenderScenes.h"
#include "UpAxis.h"
#include "WorkerThreads.h"

namespace {

// A square of side 2 facing the eye, centred on the view axis at `depth`.
void AddSquare(TestScene& scene, float depth, pMaterial* material = nullptr) {
  const ViewPlane view;
  const std::int32_t a = AddPoint(scene, view.At(-1, -1, depth)), b = AddPoint(scene, view.At(1, -1, depth)),
                     c = AddPoint(scene, view.At(1, 1, depth)), d = AddPoint(scene, view.At(-1, 1, depth));
  scene.AddFace({a, b, c, d}, material);
}

TEST(RenderScene, ImageHasTheRequestedSize) {
  const std::vector<std::pair<std::int32_t, std::int32_t>> sizes = {{1, 1}, {64, 48}, {48, 64}, {257, 3}};
  std::unique_ptr<pScene> cube = ReadModel("cube.ply");
  ASSERT_TRUE(cube);
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size.first) + "x" + std::to_string(size.second));
    const Image image = Draw(*cube, size.first, size.second);
    EXPECT_EQ(image.Width(), size.first);
    EXPECT_EQ(image.Height(), size.second);
  }
}

TEST(RenderScene, EmptySceneIsBackgroundOnly) {
  // No object; an object without vertices; and a background that is not
  // grey, so that the channels cannot trade places unseen.
  TestScene none, noVertices, coloured;
  noVertices.Main();
  coloured.Scene().sceneColour.Set(0.25f, 0.5f, 1);
  for (TestScene* scene : {&none, &noVertices}) {
    scene->Prepare();
    EXPECT_EQ(CoveredPixels(scene->Render(40, 30)), 0);
  }
  coloured.Prepare();
  EXPECT_EQ(CoveredPixels(coloured.Render(40, 30), {64, 128, 255}), 0);
}

TEST(RenderScene, BundledCubeCoversTheCentreOverTheSceneColour) {
  std::unique_ptr<pScene> cube = ReadModel("cube.ply");
  ASSERT_TRUE(cube);
  const Image image = Draw(*cube, 160, 120);
  for (const PixelPosition corner : {PixelPosition{0, 0}, {159, 0}, {0, 119}, {159, 119}})
    EXPECT_EQ(Rgb(image, corner), kGrey);
  EXPECT_NE(Rgb(image, {80, 60}), kGrey);
  // The fitted cube fills a good part of the frame, not a speck or all of it.
  const std::int64_t covered = CoveredPixels(image);
  EXPECT_GT(covered, 160 * 120 / 5);
  EXPECT_LT(covered, 160 * 120 * 4 / 5);
}

TEST(RenderScene, FaceTurnedTowardTheLightIsBrighterThanOneTurnedAway) {
  // The light shines from (-0.5, 0.5, 0.8): on the cube's +z face, and not
  // on its +x face, which a view from the right shows beside it. The face
  // turned away still shows, in the fill from the eye.
  std::unique_ptr<pScene> cube = ReadModel("cube.ply");
  ASSERT_TRUE(cube);
  RenderSettings fromTheRight = Sized(200, 200);
  fromTheRight.azimuth = 30;
  const Image image = RenderScene(*cube, fromTheRight);
  const PixelPosition lit = PixelOf(*cube, image, 0.5f, 0.5f, 1, 30, 20),
                      unlit = PixelOf(*cube, image, 1, 0.5f, 0.5f, 30, 20);
  EXPECT_GT(Brightness(image, lit), Brightness(image, unlit) + 150);
  EXPECT_GT(Rgb(image, unlit)[2], 40);
  // Both carry the material's blue-grey diffuse colour.
  for (PixelPosition p : {lit, unlit}) {
    const std::vector<int> c = Rgb(image, p);
    EXPECT_LT(c[0], c[1]);
    EXPECT_LT(c[1], c[2]);
  }
}

TEST(RenderScene, NearerSurfaceHidesFartherWhicheverIsDrawnFirst) {
  for (bool nearFirst : {true, false}) {
    SCOPED_TRACE(nearFirst ? "near square first" : "far square first");
    TestScene scene;
    pMaterial* red = scene.NewMaterial(1, 0, 0);
    pMaterial* green = scene.NewMaterial(0, 1, 0);
    if (nearFirst) {
      AddSquare(scene, 0.3f, red);
      AddSquare(scene, -0.3f, green);
    } else {
      AddSquare(scene, -0.3f, green);
      AddSquare(scene, 0.3f, red);
    }
    scene.Prepare();
    const Image image = scene.Render(64, 64);
    // Red, under the light's white highlight.
    const std::vector<int> centre = Rgb(image, {32, 32});
    EXPECT_GT(centre[0], centre[1] + 100);
  }
}

TEST(RenderScene, ConcavePolygonLeavesItsNotchUncovered) {
  // A U, wound counter-clockwise toward the eye, from a corner that a fan
  // would sweep across the U's gap.
  const ViewPlane view;
  TestScene scene;
  const std::vector<std::pair<float, float>> u = {{0, 0}, {3, 0}, {3, 3}, {2, 3},
                                                  {2, 1}, {1, 1}, {1, 3}, {0, 3}};
  std::vector<std::int32_t> face;
  for (const auto& p : u) face.push_back(AddPoint(scene, view.At(p.first, p.second)));
  scene.AddFace(face);
  scene.Prepare();
  const Image image = scene.Render(120, 120);
  EXPECT_EQ(Rgb(image, PixelAt(scene, image, view.At(1.8f, 2.2f))), kGrey);
  EXPECT_EQ(Rgb(image, PixelAt(scene, image, view.At(1.3f, 2.6f))), kGrey);
  for (const auto& inside : std::vector<std::pair<float, float>>{{0.5f, 2}, {2.5f, 2}, {1.5f, 0.5f}})
    EXPECT_NE(Rgb(image, PixelAt(scene, image, view.At(inside.first, inside.second))), kGrey);
}

TEST(RenderScene, PolygonsOfAnySizeAreDrawnWhole) {
  // Regular polygons facing the eye: every size is lit alike at its centre,
  // and reaches most of the way to its rim. The sizes cross each limit
  // where the drawing takes another path.
  std::vector<int> centreColour;
  for (std::int32_t corners : {3, 4, 5, 8, 9, kEarClipCorners, kEarClipCorners + 1, 1000}) {
    SCOPED_TRACE(std::to_string(corners) + " corners");
    const ViewPlane view;
    TestScene scene;
    std::vector<std::int32_t> face;
    for (std::int32_t k = 0; k < corners; ++k) {
      const float angle = float(2 * M_PI * k / corners);
      face.push_back(AddPoint(scene, view.At(std::cos(angle), std::sin(angle))));
    }
    scene.AddFace(face);
    scene.Prepare();
    const Image image = scene.Render(100, 100);
    const std::vector<int> centre = Rgb(image, PixelAt(scene, image, view.At(0, 0)));
    if (centreColour.empty()) centreColour = centre;
    EXPECT_EQ(centre, centreColour);
    EXPECT_NE(centre, kGrey);
    for (float angle : {0.3f, 2.0f, 4.0f})
      EXPECT_NE(Rgb(image, PixelAt(scene, image, view.At(0.45f * std::cos(angle), 0.45f * std::sin(angle)))),
                kGrey);
    // A convex polygon's split is within its corners' free share: even on
    // one pixel, whose allowance is a few dozen units, nothing is charged.
    RenderReport report;
    Draw(scene.Scene(), 1, 1, 0, &report);
    EXPECT_TRUE(report.complete);
  }
}

TEST(RenderScene, TheLargestFansAreSharedAmongTheThreadsAndDrawnAlike) {
  // A square whose corners each stand 50,000 times: a fan of 200,000
  // triangles, all but two without area, which all threads draw together.
  // It must come out as the plain square does, on any number of threads.
  const ViewPlane view;
  auto square = [&](std::int32_t repeats) {
    auto scene = std::make_unique<TestScene>();
    const std::int32_t corners[4] = {AddPoint(*scene, view.At(-1, -1)), AddPoint(*scene, view.At(1, -1)),
                                     AddPoint(*scene, view.At(1, 1)), AddPoint(*scene, view.At(-1, 1))};
    std::vector<std::int32_t> face;
    for (std::int32_t corner : corners) face.insert(face.end(), std::size_t(repeats), corner);
    scene->AddFace(face);
    scene->Prepare();
    return scene;
  };
  const auto plain = square(1), large = square(50000);
  // Flat: the large polygon has one normal, the small one a normal at each
  // corner, which differ in their last bits.
  RenderSettings settings = Sized(64, 64, 1);
  settings.flat = true;
  const Image expected = RenderScene(plain->Scene(), settings);
  EXPECT_GT(CoveredPixels(expected), 64 * 64 / 8);
  for (unsigned threads : {1u, 2u, 0u}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    RenderReport report;
    settings.threads = threads;
    EXPECT_TRUE(SameImage(RenderScene(large->Scene(), settings, &report), expected));
    EXPECT_TRUE(report.complete);
  }
}

TEST(RenderScene, FacesThatCannotBeDrawnAreLeftOut) {
  // Beside one good square: each face below alone. None may change a pixel,
  // nor read a vertex the object does not have.
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  auto base = [&](TestScene& scene) {
    AddSquare(scene, 0);
    scene.AddPoint(nan, 0, 0);  // vertex 4
    scene.AddPoint(0, inf, 0);  // vertex 5
  };
  TestScene reference;
  base(reference);
  reference.Prepare();
  const Image expected = reference.Render(48, 48);
  const std::vector<std::vector<std::int32_t>> bad = {
      {0, 1, 6}, {0, 1, -1}, {0, 1, INT32_MAX}, {INT32_MIN, 1, 2}, {0, 1},
      {0},       {},         {0, 1, 4},         {5, 1, 2},         {0, 1, 2, 3, 7}};
  for (const auto& face : bad) {
    SCOPED_TRACE(::testing::PrintToString(face));
    TestScene scene;
    base(scene);
    scene.AddFace({2, 3, 0});
    scene.Main().faces.AddItem(nullptr);
    scene.AddFace(face);
    scene.Prepare();
    // The extra good triangle lies on the square, and a null face is passed by.
    EXPECT_TRUE(SameImage(scene.Render(48, 48), expected));
  }
}

TEST(RenderScene, ThreadCountDoesNotChangeTheImage) {
  // Four layers of the same wavy mesh, each in a material of its own and
  // each more faces than one thread takes at a time: every pixel is a tie
  // between four faces that different threads draw, and which one shows
  // must not depend on which came first; nor may the normals made at its
  // corners, summed from faces that different threads file.
  TestScene scene;
  const ViewPlane view;
  constexpr int kColumns = 128, kRows = 64;
  for (int layer = 0; layer < 4; ++layer) {
    pMaterial* material = scene.NewMaterial(0.25f * layer, 1 - 0.25f * layer, 0.5f);
    const std::int32_t first = scene.Main().vertices->CountItems();
    for (int j = 0; j <= kRows; ++j)
      for (int i = 0; i <= kColumns; ++i)
        AddPoint(scene, view.At(2.0f * i / kColumns - 1, 2.0f * j / kRows - 1,
                                0.2f * std::sin(6.0f * i / kColumns) * std::cos(5.0f * j / kRows)));
    auto at = [&](int i, int j) { return first + j * (kColumns + 1) + i; };
    for (int j = 0; j < kRows; ++j)
      for (int i = 0; i < kColumns; ++i) {
        scene.AddFace({at(i, j), at(i + 1, j), at(i + 1, j + 1)}, material);
        scene.AddFace({at(i, j), at(i + 1, j + 1), at(i, j + 1)}, material);
      }
  }
  scene.Prepare();
  RenderReport report;
  const Image one = Draw(scene.Scene(), 160, 120, 1, &report);
  ASSERT_TRUE(report.complete);
  for (unsigned threads : {2u, 3u, 16u}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    RenderReport other;
    EXPECT_TRUE(SameImage(Draw(scene.Scene(), 160, 120, threads, &other), one));
    EXPECT_TRUE(other.complete);
    EXPECT_EQ(other.work, report.work);
  }
}

TEST(RenderScene, FacesPiledOnTheWholeImageStopTheDrawingInsteadOfRunningAway) {
  // Twenty thousand squares, each covering the whole image: drawn in full
  // they would take a billion pixel visits. The drawing stops once the faces
  // have covered the image the allowed number of times, and says so.
  TestScene piled;
  for (int i = 0; i < 20000; ++i) AddSquare(piled, float(i) / 20000, nullptr);
  piled.Prepare();
  RenderReport report;
  const Image image = Draw(piled.Scene(), 256, 256, 0, &report);
  EXPECT_FALSE(report.complete);
  EXPECT_NE(Rgb(image, {128, 128}), kGrey);

  // A closed model of many small faces is never stopped, even on a tiny image.
  std::unique_ptr<pScene> torus = ReadModel("torus.ply");
  ASSERT_TRUE(torus);
  for (std::int32_t side : {4, 256}) {
    Draw(*torus, side, side, 0, &report);
    EXPECT_TRUE(report.complete) << side;
  }
}

// One face of many corners that cycle over a triangle's three vertices: its
// fan holds the triangle again and again. The bound applies to each of its
// triangles and corners, so the drawing stops part-way through the face,
// after about as much work as the allowance, instead of drawing the
// triangle twenty thousand times over. The same face over a single vertex
// has nothing to draw: its corners take their free share and no more.
TEST(RenderScene, OneFaceOfManyCornersIsBoundTriangleByTriangle) {
  constexpr std::int32_t kSide = 64;
  struct Case {
    const char* name;
    std::int32_t cycle;  // vertices the corners run over
    bool complete;
    std::int32_t corners;  // the larger fan is drawn by all threads at once
  };
  for (const Case& c : {Case{"over a triangle", 3, false, 60000}, Case{"on one vertex", 1, true, 60000},
                        Case{"over a triangle", 3, false, 200000}, Case{"on one vertex", 1, true, 200000}}) {
    const std::int32_t kCorners = c.corners;
    TestScene scene;
    const ViewPlane view;
    AddPoint(scene, view.At(-1, -1));
    AddPoint(scene, view.At(1, -1));
    AddPoint(scene, view.At(-1, 1));
    std::vector<std::int32_t> face;
    for (std::int32_t k = 0; k < kCorners; ++k) face.push_back(k % c.cycle);
    scene.AddFace(face);
    scene.Prepare();
    for (unsigned threads : {1u, 0u}) {
      SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(kCorners) + " corners, " + std::to_string(threads) +
                   " threads");
      RenderReport report;
      const Image image = Draw(scene.Scene(), kSide, kSide, threads, &report);
      EXPECT_EQ(report.complete, c.complete);
      const std::int64_t freeShares = kFreeWork * (kCorners - 2) + kFreeCornerWork * kCorners;
      const std::int64_t gridSide = kSide * Sized(kSide, kSide).SamplesPerSide();
      const std::int64_t allowance = kMaxOverdraw * gridSide * gridSide;
      const std::int64_t perThread = kWorkBatch + 1 + gridSide + gridSide * gridSide;
      EXPECT_LE(report.work, freeShares + allowance + (threads ? threads : HardwareThreads()) * perThread);
      if (c.complete) {
        EXPECT_LE(report.work, freeShares);
        EXPECT_EQ(CoveredPixels(image), 0);
      } else {
        // What was drawn is kept.
        EXPECT_GE(report.work, allowance);
        EXPECT_GT(CoveredPixels(image), kSide * kSide / 8);
      }
    }
  }
}

// The main object of `from` copied into `to`, every point and normal turned
// from upright to lying with `up` pointing up, the way a model made along
// that axis lies.
void CopyLying(const pScene& from, UpAxis up, TestScene& to) {
  const pObject& main = *from.objects[0];
  pObject& copy = to.Main();
  const std::int32_t n = main.vertices->CountItems();
  if (main.normals) copy.NewNormals(n);
  if (main.colours) copy.NewColours(n);
  for (std::int32_t v = 0; v < n; ++v) {
    const pPoint3& p = main.vertices->GetItems()[v];
    AddPoint(to, TurnBack(up, Vec3(p.x, p.y, p.z)));
    if (main.normals) {
      const pVector3& m = main.normals->GetItems()[v];
      const Vec3 turned = TurnBack(up, Vec3(m.x, m.y, m.z));
      copy.normals->AddItem(pVector3(turned.x, turned.y, turned.z));
    }
    if (main.colours) copy.colours->AddItem(main.colours->GetItems()[v]);
  }
  for (std::int32_t f = 0; f < main.faces.CountItems(); ++f) {
    const pFace& face = *main.faces[f];
    to.AddFace(std::vector<std::int32_t>(face.Indices(), face.Indices() + face.count));
  }
  to.Prepare();
}

TEST(RenderScene, UpTurnsAModelMadeAlongAnyAxisUpright) {
  // The vase (faces, vertex colours) and a cap of points with normals, both
  // lopsided: laid along each axis and drawn with that axis up, each comes
  // out pixel for pixel as drawn upright, lit alike.
  std::unique_ptr<pScene> vase = ReadModel("vase.ply");
  ASSERT_TRUE(vase);
  TestScene cap;
  cap.Main().NewNormals(0);
  for (int i = 0; i < 40; ++i)
    for (int j = 0; j < 40; ++j) {
      Vec3 p(i / 20.0f - 1, 1, j / 20.0f - 1 + 0.3f * i / 40);
      Normalise(p);
      AddPoint(cap, p);
      cap.Main().normals->AddItem(pVector3(p.x, p.y, p.z));
    }
  cap.Prepare();
  for (const pScene* model : {vase.get(), &cap.Scene()}) {
    TestScene upright;
    CopyLying(*model, UpAxis::PlusY, upright);
    const Image expected = upright.Render(96, 72);
    for (UpAxis up : {UpAxis::PlusX, UpAxis::MinusX, UpAxis::MinusY, UpAxis::PlusZ, UpAxis::MinusZ}) {
      SCOPED_TRACE(std::string(model == vase.get() ? "vase" : "cap") + ", up " + UpAxisWord(up));
      TestScene lying;
      CopyLying(*model, up, lying);
      RenderSettings settings = Sized(96, 72);
      EXPECT_FALSE(SameImage(RenderScene(lying.Scene(), settings), expected));
      settings.up = up;
      EXPECT_TRUE(SameImage(RenderScene(lying.Scene(), settings), expected));
    }
  }
}

TEST(RenderScene, ThreeEncodingsOfTheCubeDrawAlike) {
  std::unique_ptr<pScene> ascii = ReadModel("cube.ply");
  ASSERT_TRUE(ascii);
  const Image expected = Draw(*ascii, 64, 64);
  for (const char* name : {"cube_le.ply", "cube_be.ply"}) {
    SCOPED_TRACE(name);
    std::unique_ptr<pScene> scene = ReadModel(name);
    ASSERT_TRUE(scene);
    EXPECT_TRUE(SameImage(Draw(*scene, 64, 64), expected));
  }
}

}  // namespace
