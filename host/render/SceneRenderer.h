// ostrel's renderer - draws a prepared scene from the fixed viewpoint into an RGB image.
#pragma once

#include <cstdint>

#include "Image.h"
#include "pScene.h"

// Layers of faces a drawing may cover the image with before it stops: a
// closed model covers most pixels two to four times.
constexpr std::int64_t kMaxOverdraw = 64;

// The drawing's work is counted in units: a triangle, each row it spans and
// each pixel it looks at; a point and each pixel of its square; each corner
// of a polygon as it is checked, summed into the normal, gathered and tested
// in the split. Each triangle and point (a polygon's triangles too) may take
// kFreeWork units without charge, and each polygon corner kFreeCornerWork,
// which is what a convex polygon of up to kEarClipCorners corners takes.
// Work beyond that is charged against an allowance of kMaxOverdraw units per
// pixel of the image, as it is done, triangle by triangle; the drawing stops
// once the allowance is spent, in the middle of a polygon if need be.
constexpr std::int64_t kFreeWork = 8;
constexpr std::int64_t kFreeCornerWork = 24;
// Charged work a drawing thread gathers before it adds it to the shared
// count: with the triangle it is drawing, how far past the allowance one
// thread may go.
constexpr std::int64_t kWorkBatch = 1 << 16;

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
  // The work the drawing took, free and charged (units as above). Whatever
  // the scene it is at most the free shares of its triangles, points and
  // polygon corners, plus the allowance, plus for each drawing thread
  // kWorkBatch and its last charge: one triangle (at most 1 + height +
  // width x height units) or one ear-clipped polygon's corners (under
  // 11,000). A drawing that completes takes the same work on any number of
  // threads.
  std::int64_t work = 0;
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
// The work is bounded whatever the scene: small faces cost their count and
// polygons their corners, and pixels beyond that are allowed kMaxOverdraw
// times the image's area. Whether the drawing completes depends only on the
// scene and the image's size; a complete image is the same on any number of
// threads, a stopped one holds the faces drawn before the stop, which
// differ with the threads and their timing. An exception on any drawing
// thread (std::bad_alloc) is thrown here once all threads have stopped.
Image RenderScene(const pScene& scene, const RenderSettings& settings, RenderReport* report = nullptr);
