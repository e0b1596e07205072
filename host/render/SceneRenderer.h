// ostrel's renderer - draws a prepared scene from the fixed viewpoint into an RGB image.
#pragma once

#include <cstdint>

#include "Image.h"
#include "pScene.h"

// Layers of faces a drawing may cover the image with before it stops: a
// closed model covers most pixels two to four times.
constexpr std::int64_t kMaxOverdraw = 64;

struct RenderSettings {
  static constexpr std::int32_t kMaxSide = 8192;  // pixels, each way

  std::int32_t width = 1024, height = 768;  // 1 to kMaxSide each
  unsigned threads = 0;                     // 0: one per hardware thread
};

// How a drawing went.
struct RenderReport {
  // False when the drawing stopped before every face was drawn, because the
  // faces, large and overlapping, would have covered the image more than
  // kMaxOverdraw times over. The image then holds the faces drawn so far.
  bool complete = true;
};

// Draws the scene as the Camera sees it: every object's faces with a depth
// buffer, lit per pixel (Lighting) with each face's material, over the scene
// colour. Faces of more than three vertices are split (PolygonSplit). An
// object without faces is drawn as a point cloud, in the scene's first
// material. Faces with fewer than three vertices, an index the object has no
// vertex for, or a vertex that cannot be projected are left out. A prepared
// scene is drawn through its fit into the unit sphere; any other as its
// coordinates stand. Colour components map to bytes linearly, 0 to 0 and 1
// to 255. The scene is only read. Throws std::bad_alloc when the image or
// the working room cannot be had.
//
// The work is bounded whatever the scene: small faces cost their count, and
// pixels beyond that are allowed kMaxOverdraw times the image's area.
Image RenderScene(const pScene& scene, const RenderSettings& settings, RenderReport* report = nullptr);
