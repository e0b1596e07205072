// Tests - how the preview looks: every face the camera sees visible, smooth or flat shading, both sides lit,
// vertex colours, smooth edges, points as discs and the viewpoint.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <vector>

#include "RenderScenes.h"

namespace {

// A UV sphere of radius 1 about the origin, each vertex shared by the faces
// around it (one at each pole, none doubled along a seam), triangles wound
// counter-clockwise seen from outside (clockwise when `reversed`), with a
// colour per vertex when `colour` is given.
void AddSphere(TestScene& scene, bool reversed, const pColour* colour = nullptr) {
  constexpr int kRings = 16, kSegments = 32;
  pObject& main = scene.Main();
  const std::int32_t top = scene.AddPoint(0, 1, 0);
  for (int ring = 1; ring < kRings; ++ring)
    for (int segment = 0; segment < kSegments; ++segment) {
      const float polar = float(M_PI * ring / kRings), azimuth = float(2 * M_PI * segment / kSegments);
      scene.AddPoint(std::sin(polar) * std::sin(azimuth), std::cos(polar), std::sin(polar) * std::cos(azimuth));
    }
  const std::int32_t bottom = scene.AddPoint(0, -1, 0);
  // Vertex `segment` of ring 1 to kRings - 1; the poles for rings 0 and kRings.
  auto at = [&](int ring, int segment) {
    return ring == 0 ? top : ring == kRings ? bottom : 1 + (ring - 1) * kSegments + segment % kSegments;
  };
  if (colour) {
    main.NewColours(main.vertices->CountItems());
    for (std::int32_t v = 0; v < main.vertices->CountItems(); ++v) main.colours->AddItem(*colour);
  }
  auto face = [&](std::int32_t a, std::int32_t b, std::int32_t c) {
    if (reversed)
      scene.AddFace({a, c, b});
    else
      scene.AddFace({a, b, c});
  };
  for (int ring = 0; ring < kRings; ++ring)
    for (int segment = 0; segment < kSegments; ++segment) {
      if (ring > 0) face(at(ring, segment), at(ring + 1, segment), at(ring, segment + 1));
      if (ring + 1 < kRings) face(at(ring, segment + 1), at(ring + 1, segment), at(ring + 1, segment + 1));
    }
  scene.Prepare();
}

// The largest step in any channel between two neighbouring pixels of the
// middle of a sphere drawn at the image's centre (within 70% of its radius,
// away from the rim, where the surface turns fast from pixel to pixel), and
// how many such neighbours differ by more than `step`.
struct Steps {
  int largest = 0;
  std::int64_t over = 0;
};
Steps MiddleSteps(const Image& image, int step) {
  const double radius = std::sqrt(double(CoveredPixels(image)) / M_PI);
  auto middle = [&](std::int32_t x, std::int32_t y) {
    return std::hypot(x + 0.5 - image.Width() / 2.0, y + 0.5 - image.Height() / 2.0) < 0.7 * radius;
  };
  Steps steps;
  for (std::int32_t y = 0; y + 1 < image.Height(); ++y)
    for (std::int32_t x = 0; x + 1 < image.Width(); ++x) {
      if (!middle(x, y)) continue;
      for (PixelPosition n : {PixelPosition{x + 1, y}, PixelPosition{x, y + 1}}) {
        if (!middle(n.x, n.y)) continue;
        const std::vector<int> a = Rgb(image, {x, y}), b = Rgb(image, n);
        int largest = 0;
        for (int c = 0; c < 3; ++c) largest = std::max(largest, std::abs(a[c] - b[c]));
        steps.largest = std::max(steps.largest, largest);
        steps.over += largest > step;
      }
    }
  return steps;
}

TEST(PreviewLook, EveryFaceOfTheCubeTheCameraSeesIsClearlyVisible) {
  // From the default view and from others round about, the light behind
  // the cube in some: no pixel of it is dark (its blue, the strongest
  // channel of the material's blue-grey, under 36 of 255), and a face seen
  // head-on with the light behind it is at a fifth of full brightness or
  // more.
  std::unique_ptr<pScene> cube = ReadModel("cube.ply");
  ASSERT_TRUE(cube);
  const std::vector<std::pair<float, float>> views = {
      {Camera::kAzimuthDegrees, Camera::kElevationDegrees}, {30, 20}, {150, -30}, {-120, 60}, {180, 0}, {90, -90}};
  for (const auto& view : views) {
    SCOPED_TRACE(std::to_string(view.first) + "," + std::to_string(view.second));
    RenderSettings settings = Sized(128, 128);
    settings.azimuth = view.first;
    settings.elevation = view.second;
    const Image image = RenderScene(*cube, settings);
    std::int64_t covered = 0, dark = 0;
    for (std::int32_t y = 0; y < 128; ++y)
      for (std::int32_t x = 0; x < 128; ++x) {
        if (Rgb(image, {x, y}) == kGrey) continue;
        ++covered;
        dark += Rgb(image, {x, y})[2] < 36;
      }
    EXPECT_GT(covered, 128 * 128 / 5);
    EXPECT_EQ(dark, 0);
  }
  RenderSettings fromBehind = Sized(64, 64);
  fromBehind.azimuth = 180;
  fromBehind.elevation = 0;
  EXPECT_GE(Rgb(RenderScene(*cube, fromBehind), {32, 32})[2], 51);
}

TEST(PreviewLook, SphereIsSmoothUnlessFlatIsAsked) {
  // Without a highlight, whose flanks are steep in their own right.
  TestScene sphere;
  sphere.material->colour3.Set(0, 0, 0);
  AddSphere(sphere, false);
  RenderSettings settings = Sized(160, 160);
  const Steps smooth = MiddleSteps(RenderScene(sphere.Scene(), settings), 6);
  settings.flat = true;
  const Steps flat = MiddleSteps(RenderScene(sphere.Scene(), settings), 6);
  // Smooth, neighbouring pixels change by a few levels at most; flat, the
  // facets' edges are steps.
  EXPECT_LE(smooth.largest, 6);
  EXPECT_GT(flat.largest, 15);
  EXPECT_GT(flat.over, 50);
}

TEST(PreviewLook, TheCubeStaysSharpWhereItsFacesMeet) {
  // The cube's faces meet at right angles, past the crease angle: each face
  // keeps its own normal, and smooth shading draws it as flat does.
  std::unique_ptr<pScene> cube = ReadModel("cube.ply");
  ASSERT_TRUE(cube);
  RenderSettings settings = Sized(96, 96);
  const Image smooth = RenderScene(*cube, settings);
  settings.flat = true;
  const Image flat = RenderScene(*cube, settings);
  for (std::int32_t y = 0; y < 96; ++y)
    for (std::int32_t x = 0; x < 96; ++x)
      for (int c = 0; c < 3; ++c) ASSERT_NEAR(Rgb(smooth, {x, y})[c], Rgb(flat, {x, y})[c], 1) << x << "," << y;
}

TEST(PreviewLook, ReversedSphereIsLitUnlessWindingIsShown) {
  // Wound clockwise, its faces toward the camera are seen from behind.
  TestScene outward, inward;
  AddSphere(outward, false);
  AddSphere(inward, true);
  RenderSettings settings = Sized(96, 96);
  const Image front = RenderScene(outward.Scene(), settings), back = RenderScene(inward.Scene(), settings);
  // Below and right of the middle, away from the highlight.
  const PixelPosition centre{56, 58};
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(Rgb(back, centre)[c], Rgb(front, centre)[c], 2);
  EXPECT_GT(Rgb(back, centre)[2], Rgb(back, centre)[0] + 20);

  settings.winding = true;
  const std::vector<int> red = Rgb(RenderScene(inward.Scene(), settings), centre),
                         blue = Rgb(RenderScene(outward.Scene(), settings), centre);
  EXPECT_GT(red[0], 2 * red[2]);
  EXPECT_GT(red[0], red[1]);
  EXPECT_GT(blue[2], blue[0]);
}

TEST(PreviewLook, VertexColoursComeOutInTheirHue) {
  struct Case {
    pColour colour;
    int strongest;  // the channel that dominates
  };
  for (const Case& c : {Case{pColour(0.9f, 0.1f, 0.1f), 0}, Case{pColour(0.1f, 0.8f, 0.1f), 1},
                        Case{pColour(0.1f, 0.1f, 0.9f), 2}}) {
    SCOPED_TRACE(c.strongest);
    TestScene scene;
    AddSphere(scene, false, &c.colour);
    const Image image = scene.Render(64, 64);
    // Lit, in shadow and near the rim alike, away from the white highlight.
    for (PixelPosition p : {PixelPosition{40, 40}, {44, 32}, {32, 45}, {22, 38}}) {
      const std::vector<int> rgb = Rgb(image, p);
      for (int other = 0; other < 3; ++other) {
        if (other == c.strongest) continue;
        EXPECT_GT(rgb[std::size_t(c.strongest)], rgb[std::size_t(other)] + 20);
      }
    }
  }
}

TEST(PreviewLook, VertexColoursBlendAcrossAFace) {
  // A square facing the eye, red on its left and blue on its right.
  TestScene scene;
  const ViewPlane view;
  for (Vec3 p : {view.At(-1, -1), view.At(1, -1), view.At(1, 1), view.At(-1, 1)}) AddPoint(scene, p);
  pObject& main = scene.Main();
  main.NewColours(4);
  for (const pColour& c : {pColour(1, 0, 0), pColour(0, 0, 1), pColour(0, 0, 1), pColour(1, 0, 0)})
    main.colours->AddItem(c);
  scene.AddFace({0, 1, 2, 3});
  scene.Prepare();
  const Image image = scene.Render(120, 120);
  const std::vector<int> left = Rgb(image, PixelAt(scene, image, view.At(-0.8f, 0))),
                         middle = Rgb(image, PixelAt(scene, image, view.At(0, 0.3f))),
                         right = Rgb(image, PixelAt(scene, image, view.At(0.8f, 0)));
  EXPECT_GT(left[0], left[2] + 60);
  EXPECT_GT(right[2], right[0] + 60);
  EXPECT_GT(middle[0], 40);
  EXPECT_GT(middle[2], 40);
}

TEST(PreviewLook, EdgesBlendIntoWhatLiesBehind) {
  // A red diamond facing the eye, without highlights, over grey: along its
  // slanted edges pixels are partly covered, between the two in green.
  TestScene scene;
  pMaterial* red = scene.NewMaterial(1, 0, 0);
  red->colour3.Set(0, 0, 0);
  const ViewPlane view;
  for (Vec3 p : {view.At(0, -1), view.At(0.8f, 0), view.At(0, 1), view.At(-0.8f, 0)}) AddPoint(scene, p);
  scene.AddFace({0, 1, 2, 3}, red);
  scene.Prepare();
  const Image image = scene.Render(100, 100);
  std::int64_t between = 0;
  std::set<std::vector<int>> colours;
  for (std::int32_t y = 0; y < 100; ++y)
    for (std::int32_t x = 0; x < 100; ++x) {
      const std::vector<int> c = Rgb(image, {x, y});
      between += c[1] > 20 && c[1] < 110;
      colours.insert(c);
    }
  EXPECT_GT(between, 100);
  EXPECT_GE(colours.size(), 4u);
}

TEST(PreviewLook, PointsAreDiscsInTheirColours) {
  TestScene scene;
  const ViewPlane view;
  const std::vector<Vec3> points = {view.At(-1, -1), view.At(1, -0.5f), view.At(0, 0), view.At(-0.5f, 1)};
  for (const Vec3& p : points) AddPoint(scene, p);
  scene.Prepare();
  const Image image = scene.Render(512, 384);
  // A few pixels each way at this size, every one of them drawn.
  for (const Vec3& p : points) {
    const PixelPosition at = PixelAt(scene, image, p);
    int near = 0;
    for (std::int32_t dy = -4; dy <= 4; ++dy)
      for (std::int32_t dx = -4; dx <= 4; ++dx) near += Rgb(image, {at.x + dx, at.y + dy}) != kGrey;
    EXPECT_GE(near, 9) << "at " << at.x << "," << at.y;
  }
  const std::int64_t covered = CoveredPixels(image);
  EXPECT_GE(covered, 4 * 9);
  EXPECT_LE(covered, 4 * 81);

  // Coloured, each point shows its own colour at its centre.
  pObject& main = scene.Main();
  main.NewColours(4);
  for (const pColour& c : {pColour(1, 0, 0), pColour(0, 1, 0), pColour(0, 0, 1), pColour(1, 1, 0)})
    main.colours->AddItem(c);
  const Image coloured = scene.Render(512, 384);
  const std::vector<int> first = Rgb(coloured, PixelAt(scene, coloured, points[0])),
                         third = Rgb(coloured, PixelAt(scene, coloured, points[2]));
  EXPECT_GT(first[0], first[2] + 60);
  EXPECT_GT(third[2], third[0] + 60);
}

TEST(PreviewLook, ManyPointsAreThinnedSoTheirDrawingIsNeverStopped) {
  // A million points in a small square: all their discs, at least 2 pixels
  // in radius, would cover the image hundreds of times over. An even share
  // of them is drawn, enough to cover the square.
  TestScene scene;
  const ViewPlane view;
  for (int i = 0; i < 1000; ++i)
    for (int j = 0; j < 1000; ++j) AddPoint(scene, view.At(i / 1000.0f, j / 1000.0f));
  scene.Prepare();
  RenderReport report;
  const Image image = Draw(scene.Scene(), 512, 512, 0, &report);
  EXPECT_TRUE(report.complete);
  EXPECT_GT(report.drawn, 1000);
  EXPECT_LT(report.drawn, 1000000);
  for (float u = 0.05f; u < 1; u += 0.1f)
    for (float v = 0.05f; v < 1; v += 0.1f)
      EXPECT_NE(Rgb(image, PixelAt(scene, image, view.At(u, v))), kGrey);
  // Which points are drawn does not depend on the threads.
  RenderReport alone;
  EXPECT_TRUE(SameImage(Draw(scene.Scene(), 512, 512, 1, &alone), image));
  EXPECT_EQ(alone.drawn, report.drawn);
}

TEST(PreviewLook, ViewMovesTheCamera) {
  // From straight ahead of each face, that face's centre lands in the middle
  // of the image; the images differ from the default view's.
  std::unique_ptr<pScene> cube = ReadModel("cube.ply");
  ASSERT_TRUE(cube);
  const Image standard = Draw(*cube, 64, 64);
  struct Case {
    float azimuth, elevation;
    float x, y, z;  // the centre of the face it looks at
  };
  for (const Case& c : {Case{0, 0, 0.5f, 0.5f, 1}, Case{90, 0, 1, 0.5f, 0.5f}, Case{180, 0, 0.5f, 0.5f, 0},
                        Case{0, 90, 0.5f, 1, 0.5f}, Case{-90, -90, 0.5f, 0, 0.5f}}) {
    SCOPED_TRACE(std::to_string(c.azimuth) + "," + std::to_string(c.elevation));
    RenderSettings settings = Sized(64, 64);
    settings.azimuth = c.azimuth;
    settings.elevation = c.elevation;
    const Image image = RenderScene(*cube, settings);
    const PixelPosition centre = PixelOf(*cube, image, c.x, c.y, c.z, c.azimuth, c.elevation);
    EXPECT_NEAR(centre.x, 32, 1);
    EXPECT_NEAR(centre.y, 32, 1);
    EXPECT_FALSE(SameImage(image, standard));
    // Head-on, the face fills the middle in nearly one colour.
    for (int channel = 0; channel < 3; ++channel)
      EXPECT_NEAR(Rgb(image, {28, 30})[channel], Rgb(image, {34, 33})[channel], 8);
  }
}

TEST(PreviewLook, TheBundledColouredVaseKeepsItsColours) {
  std::unique_ptr<pScene> vase = ReadModel("vase.ply");
  ASSERT_TRUE(vase);
  const Image image = Draw(*vase, 120, 90);
  std::set<int> hues;
  for (std::int32_t y = 0; y < 90; ++y)
    for (std::int32_t x = 0; x < 120; ++x) {
      const std::vector<int> c = Rgb(image, {x, y});
      if (c == kGrey) continue;
      // The dominant channel, when it clearly dominates.
      const int top = int(std::max_element(c.begin(), c.end()) - c.begin());
      if (c[std::size_t(top)] > 2 * std::min(c[0], std::min(c[1], c[2])) + 30) hues.insert(top);
    }
  EXPECT_EQ(hues.size(), 3u);
}

}  // namespace
