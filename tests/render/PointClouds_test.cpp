// Tests - how point clouds look: shaded by their normals, discs sized by the cloud's density (clear dots when
// sparse, a closed surface when dense), colours given for the points, and splats weighted by their opacity.
#include <cmath>
#include <cstdint>
#include <random>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "DrawExtras.h"
#include "RenderScenes.h"

namespace {

// Points on the unit sphere, uniformly at random, with their normals when
// asked.
void AddBall(TestScene& scene, std::int32_t points, bool normals, std::uint32_t seed = 5) {
  std::mt19937 random(seed);
  std::normal_distribution<float> gauss;
  pObject& main = scene.Main();
  if (normals) main.NewNormals(points);
  for (std::int32_t i = 0; i < points; ++i) {
    Vec3 p(gauss(random), gauss(random), gauss(random));
    if (!Normalise(p)) p = Vec3(0, 1, 0);
    AddPoint(scene, p);
    if (normals) main.normals->AddItem(pVector3(p.x, p.y, p.z));
  }
  scene.Prepare();
}

// The ball's outline on the image: its centre and radius in pixels.
struct Outline {
  float x, y, radius;
};
Outline BallOutline(const pScene& scene, const Image& image) {
  // The camera fits the unit sphere into the smaller side less a tenth; the
  // ball is fitted as its bounds are.
  const double distance = Camera::kDistance, ball = scene.fitScale;
  const double unit = 0.5 * std::min(image.Width(), image.Height()) / 1.1;
  return {image.Width() / 2.0f, image.Height() / 2.0f,
          float(unit * std::tan(std::asin(ball / distance)) / std::tan(std::asin(1 / distance)))};
}

TEST(PointClouds, PointsWithNormalsAreShadedAndDarkAwayFromTheLight) {
  // Seen from +x, the light at (-0.5, 0.5, 0.8) falls on the ball's upper
  // front and misses its lower back.
  TestScene withNormals, without;
  AddBall(withNormals, 30000, true);
  AddBall(without, 30000, false);
  RenderSettings fromTheSide = Sized(256, 256);
  fromTheSide.azimuth = 90;
  fromTheSide.elevation = 0;
  const Image shaded = RenderScene(withNormals.Scene(), fromTheSide),
              plain = RenderScene(without.Scene(), fromTheSide);
  auto at = [&](const Image& image, Vec3 p) {
    Normalise(p);
    return Brightness(image, PixelOf(withNormals.Scene(), image, p.x, p.y, p.z, 90, 0));
  };
  const Vec3 lit(0.4f, 0.45f, 0.8f), away(0.4f, -0.45f, -0.8f);
  EXPECT_GT(at(shaded, lit), 2 * at(shaded, away));
  EXPECT_NEAR(at(plain, lit), at(plain, away), 3);
  // Distinct levels across the disc's middle row, where without normals
  // every point is lit alike.
  const Outline outline = BallOutline(withNormals.Scene(), shaded);
  std::set<int> levels, plainLevels;
  for (std::int32_t x = std::int32_t(outline.x - 0.9f * outline.radius);
       x < outline.x + 0.9f * outline.radius; ++x) {
    levels.insert(Brightness(shaded, {x, std::int32_t(outline.y)}));
    plainLevels.insert(Brightness(plain, {x, std::int32_t(outline.y)}));
  }
  EXPECT_GE(levels.size(), 40u);
  EXPECT_LE(plainLevels.size(), 4u);
}

TEST(PointClouds, DiscsGrowWithTheSpacingOfThePoints) {
  // Sparse: four points are clear dots, at least 2 pixels in radius and a
  // 128th of the image's smaller side. Dense: a ball of points reads as a
  // closed surface, no background showing inside its outline.
  struct Sparse {
    std::int32_t width, height;
    std::int64_t least;  // pixels covered
  };
  for (const Sparse& c : {Sparse{256, 256, 64}, Sparse{1024, 768, 4 * 113}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    TestScene scene;
    const ViewPlane view;
    for (const Vec3& p : {view.At(-1, -1), view.At(1, -0.5f), view.At(0, 0), view.At(-0.5f, 1)})
      AddPoint(scene, p);
    scene.Prepare();
    EXPECT_GE(CoveredPixels(scene.Render(c.width, c.height)), c.least);
  }
  struct Dense {
    std::int32_t points, side;
  };
  for (const Dense& c : {Dense{20000, 256}, Dense{400000, 512}, Dense{9000, 512}, Dense{30000, 1024}}) {
    SCOPED_TRACE(std::to_string(c.points) + " points at " + std::to_string(c.side));
    TestScene scene;
    AddBall(scene, c.points, true);
    RenderReport report;
    const Image image = Draw(scene.Scene(), c.side, c.side, 0, &report);
    EXPECT_TRUE(report.complete);
    const Outline outline = BallOutline(scene.Scene(), image);
    std::int64_t holes = 0;
    for (std::int32_t y = 0; y < c.side; ++y)
      for (std::int32_t x = 0; x < c.side; ++x)
        if (std::hypot(x + 0.5f - outline.x, y + 0.5f - outline.y) < 0.95f * outline.radius)
          holes += Rgb(image, {x, y}) == kGrey;
    EXPECT_EQ(holes, 0);
  }
}

TEST(PointClouds, SplatsShowTheirOwnColoursOverWhatLiesBehindByTheirOpacity) {
  // A square of white splats of each opacity over a red background. The
  // extras' colours take the place of the object's green, drawn as they are,
  // unlit; the white covers the red as much as it is opaque, however much
  // the splats' discs overlap.
  const ViewPlane view;
  for (float opacity : {0.0f, 0.02f, 0.5f, 1.0f}) {
    SCOPED_TRACE(opacity);
    TestScene scene;
    scene.Scene().sceneColour.Set(1, 0, 0);
    DrawExtras extras;
    extras.object = &scene.Main();
    for (int i = 0; i < 100; ++i)
      for (int j = 0; j < 100; ++j) {
        AddPoint(scene, view.At(2 * i / 99.0f - 1, 2 * j / 99.0f - 1));
        extras.pointColours.push_back(pColour(1, 1, 1));
        extras.pointOpacity.push_back(opacity);
      }
    pObject& main = scene.Main();
    main.NewColours(main.vertices->CountItems());
    for (std::int32_t v = 0; v < main.vertices->CountItems(); ++v) main.colours->AddItem(pColour(0, 1, 0));
    scene.Prepare();
    const Image image = RenderScene(scene.Scene(), Sized(128, 128), nullptr, &extras);
    const PixelPosition middle = PixelAt(scene, image, view.At(0, 0));
    if (opacity == 1) {
      EXPECT_EQ(Rgb(image, middle), (std::vector<int>{255, 255, 255}));
    }
    double green = 0;
    for (std::int32_t dy = -8; dy <= 8; ++dy)
      for (std::int32_t dx = -8; dx <= 8; ++dx) green += Rgb(image, {middle.x + dx, middle.y + dy})[1];
    EXPECT_NEAR(green / (17 * 17), 255 * opacity, 20);
    // The samples a splat covers do not depend on which thread drew it.
    EXPECT_TRUE(SameImage(RenderScene(scene.Scene(), Sized(128, 128, 1), nullptr, &extras), image));
  }
}

}  // namespace
