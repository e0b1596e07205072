// Tests - what the renderer takes beyond the scene: faces drawn flat in their own colours, and points
// given about a centre taken in double, which keep the detail floats of their full size lose.
#include "DrawExtras.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "RenderScenes.h"
#include "support/LineStraightness.h"

namespace {

TEST(DrawExtras, FacesAreDrawnFlatInTheirOwnColours) {
  TestScene scene;
  const ViewPlane plane;
  // Two triangles side by side, facing the eye.
  const Vec3 corners[6] = {plane.At(-1, -0.5f),   plane.At(-0.1f, -0.5f), plane.At(-0.5f, 0.5f),
                           plane.At(0.1f, -0.5f), plane.At(1, -0.5f),     plane.At(0.5f, 0.5f)};
  for (const Vec3& c : corners) AddPoint(scene, c);
  scene.AddFace({0, 1, 2});
  scene.AddFace({3, 4, 5});
  scene.Prepare();
  DrawExtras extras;
  extras.object = &scene.Main();
  extras.faceColours = {pColour(1, 0, 0), pColour(0, 0, 1)};
  const Image image = RenderScene(scene.Scene(), Sized(200, 150), nullptr, &extras);
  const Vec3 left = (corners[0] + corners[1] + corners[2]) * (1.0f / 3),
             right = (corners[3] + corners[4] + corners[5]) * (1.0f / 3);
  const std::vector<int> red = Rgb(image, PixelAt(scene, image, left)),
                         blue = Rgb(image, PixelAt(scene, image, right));
  EXPECT_GT(red[0], 2 * red[2] + 20) << red[0] << " " << red[2];
  EXPECT_GT(blue[2], 2 * blue[0] + 20) << blue[0] << " " << blue[2];
  // Flat: the face's colour reaches its corners, not blended with the other's.
  const std::vector<int> nearCorner = Rgb(image, PixelAt(scene, image, left * 0.7f + corners[1] * 0.3f));
  EXPECT_GT(nearCorner[0], 2 * nearCorner[2] + 20) << nearCorner[0] << " " << nearCorner[2];

  // Extras for another object, or of the wrong length, change nothing.
  const Image plain = RenderScene(scene.Scene(), Sized(200, 150));
  extras.faceColours.pop_back();
  EXPECT_TRUE(SameImage(RenderScene(scene.Scene(), Sized(200, 150), nullptr, &extras), plain));
}

// How far from straight the line of points drawn on the grey background is.
double MostOffTheLine(const Image& image) {
  const LineFit fit = FitLine(image.Width(), image.Height(), [&](std::int32_t x, std::int32_t y) {
    return Rgb(image, {x, y}) != kGrey;
  });
  EXPECT_GT(fit.columns, 100u);
  return fit.mostOff;
}

TEST(DrawExtras, PointsAboutADoubleCentreShowNoStairSteps) {
  // A straight run of 50,000 points across 2 m of a UTM scan (x about 5e5,
  // y about 4.1e6): as floats, y has 9 values a quarter of a metre apart.
  TestScene scene;
  DrawExtras extras;
  extras.object = &scene.Main();
  const double x0 = 512345.0, y0 = 4100000.0, step = 0.00004;
  const int n = 50000;
  for (int i = 0; i < n; ++i) {
    const double x = x0 + i * step, y = y0 + i * step;
    scene.AddPoint(float(x), float(y), 0);
    extras.localPoints.push_back(pPoint3(float(x - (x0 + 1)), float(y - (y0 + 1)), 0));
  }
  scene.Prepare();
  RenderSettings settings = Sized(400, 400);
  settings.azimuth = 0;
  settings.elevation = 0;
  const double floats = MostOffTheLine(RenderScene(scene.Scene(), settings));
  const double doubles = MostOffTheLine(RenderScene(scene.Scene(), settings, nullptr, &extras));
  EXPECT_GT(floats, 4) << "the float picture should show the steps this test looks for";
  EXPECT_LT(doubles, 1.5);
}

}  // namespace
