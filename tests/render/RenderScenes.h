// Tests - scenes built by hand for the renderer, bundled models read into scenes, and where a point lands on
// the image.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Camera.h"
#include "Image.h"
#include "KAVtextBufferedOutput.h"
#include "SceneRenderer.h"
#include "pDirectionalLight.h"
#include "pScene.h"
#include "reader/ParserPly.h"

// A scene as the PLY reader hands one over: grey background, one material
// with the reader's colours, the reader's light, and an object "main" that
// the test fills. Prepare() fits it into the unit sphere.
class TestScene {
public:
  TestScene() : scene(new pScene("test", 4, 4, 4, 4, 4, 4)) {
    scene->sceneColour.Set(0.5f, 0.5f, 0.5f);
    material = NewMaterial(0.4f, 0.5f, 0.6f);
    auto* light = new pDirectionalLight("light", pVector3(-0.5f, 0.5f, 0.8f));
    light->colour1.Set(0.2f, 0.2f, 0.2f);
    light->colour2.Set(1, 1, 1);
    light->colour3.Set(1, 1, 1);
    scene->lights.AddItem(light);
  }

  // A material like the reader's with this diffuse colour.
  pMaterial* NewMaterial(float red, float green, float blue) {
    auto* m = new pMaterial("material");
    m->colour1.Set(0.1f, 0.1f, 0.1f);
    m->colour2.Set(red, green, blue);
    m->colour3.Set(0.4f, 0.4f, 0.4f);
    m->factor = 40;
    scene->materials.AddItem(m);
    return m;
  }

  pObject& Main() {
    if (scene->objects.CountItems() == 0) scene->objects.AddItem(new pObject("main"));
    return *scene->objects[0];
  }
  std::int32_t AddPoint(float x, float y, float z) {
    Main().vertices->AddItem(pPoint3(x, y, z));
    return Main().vertices->CountItems() - 1;
  }
  void AddFace(const std::vector<std::int32_t>& indices, pMaterial* faceMaterial = nullptr) {
    pFaceList& faces = Main().faces;
    faces.AddItem(
        faces.NewFace(faceMaterial ? faceMaterial : material, std::int32_t(indices.size()), indices.data()));
  }

  void Prepare() {
    pSphere unit(pPoint3(0, 0, 0), 1);
    scene->Preprocess(&unit, nullptr, 0, 1);
  }

  Image Render(std::int32_t width, std::int32_t height, unsigned threads = 0) const;

  pScene& Scene() { return *scene; }
  pMaterial* material;  // the default material, which faces get unless told otherwise

private:
  std::unique_ptr<pScene> scene;
};

// Settings for an image of this size, on `threads` threads (0: all).
inline RenderSettings Sized(std::int32_t width, std::int32_t height, unsigned threads = 0) {
  RenderSettings settings;
  settings.width = width;
  settings.height = height;
  settings.threads = threads;
  return settings;
}

// The scene drawn at this size, on `threads` threads (0: all).
inline Image Draw(const pScene& scene, std::int32_t width, std::int32_t height, unsigned threads = 0,
                  RenderReport* report = nullptr) {
  return RenderScene(scene, Sized(width, height, threads), report);
}

inline Image TestScene::Render(std::int32_t width, std::int32_t height, unsigned threads) const {
  return Draw(*scene, width, height, threads);
}

// A bundled model read by the PLY reader as the host reads it; null, with
// the test failed, when it cannot be read.
inline std::unique_ptr<pScene> ReadModel(const std::string& name) {
  KAVtextBufferedOutput output(stdout);
  output.SetSilent(true);
  ParserPly parser(&output, nullptr);
  const std::string path = std::string(PLY_EXAMPLES_DIR) + "/" + name;
  if (parser.SetInput(entry_ref(path), 0) != 0 || parser.Parse() != 0) {
    ADD_FAILURE() << path << " cannot be read";
    return nullptr;
  }
  std::unique_ptr<pScene> scene(static_cast<pScene*>(parser.result));
  parser.result = nullptr;
  return scene;
}

// The pixel a point of the scene's own coordinates lands on.
struct PixelPosition {
  std::int32_t x, y;
};
inline PixelPosition PixelOf(const pScene& scene, const Image& image, float x, float y, float z,
                             float azimuth = Camera::kAzimuthDegrees, float elevation = Camera::kElevationDegrees) {
  const Camera camera(image.Width(), image.Height(), azimuth, elevation);
  const Vec3 world =
      (Vec3(x, y, z) - Vec3(scene.fitCentre.x, scene.fitCentre.y, scene.fitCentre.z)) * scene.fitScale;
  float px = 0, py = 0, nearness = 0;
  EXPECT_TRUE(camera.Project(world, px, py, nearness));
  return {std::int32_t(std::floor(px)), std::int32_t(std::floor(py))};
}

inline std::vector<int> Rgb(const Image& image, PixelPosition p) {
  const std::uint8_t* c = image.At(p.x, p.y);
  return {c[0], c[1], c[2]};
}
inline int Brightness(const Image& image, PixelPosition p) {
  const std::vector<int> c = Rgb(image, p);
  return c[0] + c[1] + c[2];
}
inline const std::vector<int> kGrey = {128, 128, 128};  // the reader's scene colour, 0.5

// The number of pixels that differ from the background.
inline std::int64_t CoveredPixels(const Image& image, const std::vector<int>& background = kGrey) {
  std::int64_t covered = 0;
  for (std::int32_t y = 0; y < image.Height(); ++y)
    for (std::int32_t x = 0; x < image.Width(); ++x)
      if (Rgb(image, {x, y}) != background) ++covered;
  return covered;
}

inline bool SameImage(const Image& a, const Image& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (std::int32_t y = 0; y < a.Height(); ++y)
    if (std::memcmp(a.Row(y), b.Row(y), a.Stride()) != 0) return false;
  return true;
}

// The camera's right and up directions: a polygon laid out in them faces the
// eye when wound counter-clockwise.
struct ViewPlane {
  Vec3 right, up, towardEye;

  ViewPlane() {
    towardEye = Camera(1, 1).Eye();
    Normalise(towardEye);
    right = Cross(-towardEye, Vec3(0, 1, 0));
    Normalise(right);
    up = Cross(right, -towardEye);
  }
  Vec3 At(float u, float v, float depth = 0) const { return right * u + up * v + towardEye * depth; }
};

inline std::int32_t AddPoint(TestScene& scene, Vec3 p) {
  return scene.AddPoint(p.x, p.y, p.z);
}
inline PixelPosition PixelAt(TestScene& scene, const Image& image, Vec3 p) {
  return PixelOf(scene.Scene(), image, p.x, p.y, p.z);
}

