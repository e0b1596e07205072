// ostrel's renderer - draws a prepared scene from a chosen viewpoint into an RGB image.
#pragma once

#include <cstdint>

#include "Camera.h"
#include "DrawExtras.h"
#include "Image.h"
#include "UpAxis.h"
#include "pScene.h"

// Layers of faces a drawing may cover the image with before it stops: a
// closed model covers most pixels two to four times.
constexpr std::int64_t kMaxOverdraw = 64;

// The drawing's work is counted in units: a triangle, each row of samples
// it spans and each sample it looks at; a point and each row and sample of
// its disc; each corner of a polygon as it is checked, summed into the
// normal, gathered and tested in the split. Each triangle and point (a
// polygon's triangles too) may take kFreeWork units without charge, and
// each polygon corner kFreeCornerWork, which is what a convex polygon of up
// to kEarClipCorners corners takes. Work beyond that is charged against an
// allowance of kMaxOverdraw units per sample of the image, as it is done,
// triangle by triangle; the drawing stops once the allowance is spent, in
// the middle of a polygon if need be.
constexpr std::int64_t kFreeWork = 8;
constexpr std::int64_t kFreeCornerWork = 24;
// Charged work a drawing thread gathers before it adds it to the shared
// count: with the triangle it is drawing, how far past the allowance one
// thread may go.
constexpr std::int64_t kWorkBatch = 1 << 16;
// Images of up to this many pixels are drawn with 2 x 2 samples a pixel,
// for smooth edges; larger ones, whose pixels are fine already, with one,
// so that the depth buffer never needs more than 8 bytes a pixel of the
// largest image.
constexpr std::int64_t kMaxSupersampledPixels = 4096 * 4096;

struct RenderSettings {
  static constexpr std::int32_t kMaxSide = 8192;  // pixels, each way

  std::int32_t width = 1024, height = 768;  // 1 to kMaxSide each
  unsigned threads = 0;                     // 0: one per hardware thread
  // The viewpoint, in degrees (see Camera): azimuth -360 to 360, elevation
  // -90 to 90.
  float azimuth = Camera::kAzimuthDegrees, elevation = Camera::kElevationDegrees;
  bool flat = false;       // one normal per face: the facets show
  bool winding = false;    // faces seen from behind in red, instead of lit as seen from the front
  bool antialias = true;   // false: one sample a pixel, jagged edges (for measuring what the samples cost)
  UpAxis up = UpAxis::PlusY;  // the model's axis drawn pointing up

  // The image's samples a pixel, each way: 2, or 1 for the largest images
  // and without antialias.
  std::int32_t SamplesPerSide() const {
    return antialias && std::int64_t(width) * std::int64_t(height) <= kMaxSupersampledPixels ? 2 : 1;
  }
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
  // kWorkBatch and its last charge: one triangle or disc (at most 1 + rows
  // + samples of the image, the samples being SamplesPerSide() squared per
  // pixel) or one ear-clipped polygon's corners (under 11,000). A drawing
  // that completes takes the same work on any number of threads.
  std::int64_t work = 0;
  // The faces and points drawn: those with vertices the object has and the
  // camera can project (of a dense point cloud, the share of its points it
  // draws). 0 when the scene had nothing to draw and the image is the scene
  // colour alone.
  std::int64_t drawn = 0;
  // Wall-clock milliseconds of the passes: projecting the vertices, making
  // the corners' normals, drawing the faces into the depth buffer, and
  // lighting and blending the samples into pixels.
  double projectMs = 0, normalsMs = 0, drawMs = 0, lightMs = 0;
};

// Draws the scene as the Camera sees it from the settings' viewpoint: every
// object's faces with a depth buffer, 2 x 2 samples a pixel (see
// kMaxSupersampledPixels), lit per sample (Lighting) with each face's
// material, over the scene colour; a pixel is the mean of its samples, so
// edges are smooth. Faces are shaded smooth: with the object's normals
// where it has one per vertex, else with normals made from the faces around
// each vertex (CornerNormals); `flat` gives each face its own. A face seen
// from behind is lit as from the front, unless `winding` is set: then it is
// lit from behind in red. Where the object has a colour per vertex it takes
// the place of the material's diffuse colour, blended across each face.
// Faces of more than three vertices are split (PolygonSplit); those of more
// than eight are lit with one normal and the mean of their colours. An
// object without faces is drawn as a point cloud of depth-tested discs, in
// their colours or the scene's first material: lit by the object's normals
// where it has one per vertex (both sides, as faces are), else from the
// eye. The discs' radius follows the typical spacing of neighbouring points
// on the image (PointSpacing), so that a dense cloud reads as a closed
// surface and a sparse one as clear dots, at least 2 pixels (for a cloud of
// a few hundred points or fewer, a 128th of the smaller side) and at most a
// 96th of the smaller side. Where the discs would lie more than 24 deep, an
// even share of the points there is drawn (chosen by a hash of each point's
// number, the same on any number of threads), enough for a closed surface:
// a cloud of millions of points costs little more than reading them. The
// discs are smaller only when, even so, they would together cover the image
// more than 32 times. `up` turns the model, its points and
// normals, so that that axis points up in the image; the camera and the
// lights stay where they are. Faces with fewer than three vertices, an index
// the object has no vertex for, or a vertex that cannot be projected are
// left out. A prepared scene is drawn through its fit into the unit sphere;
// any other as its coordinates stand. Colour components map to bytes
// linearly, 0 to 0 and 1 to 255. The scene is only read. Throws
// std::bad_alloc when the image or the working room cannot be had.
//
// The work is bounded whatever the scene: small faces cost their count and
// polygons their corners, and samples beyond that are allowed kMaxOverdraw
// times the image's samples; the normals are a few steps per corner and
// vertex. Whether the drawing completes depends only on the scene and the
// settings; a complete image is the same on any number of threads, a
// stopped one holds the faces drawn before the stop, which differ with the
// threads and their timing. An exception on any drawing thread
// (std::bad_alloc) is thrown here once all threads have stopped.
//
// `extras`, when given, draws its object from its local points (a file's
// doubles about a centre taken in double); in its point colours, where it
// has them, in place of the object's colours and its faces'; where it has
// neither those nor a colour per vertex of the object, each face flat in its
// own colour (see DrawExtras). A point cloud with point opacities (a
// Gaussian-splatting capture) is drawn unlit, each point in its colour as it
// is, and weighted by its opacity: its disc covers a share of the samples
// under it, chosen by a hash of the point and the sample, so that what lies
// behind shows through the rest. The share is made from how many discs
// lie over a sample in that part of the image, so that the points together
// cover what is behind them as one layer of their opacity would; a point of
// opacity 0 is not drawn.
Image RenderScene(const pScene& scene, const RenderSettings& settings, RenderReport* report = nullptr,
                  const DrawExtras* extras = nullptr);
