// ostrel's renderer - draws a prepared scene from a chosen viewpoint into an RGB image.
//
// Passes, each shared among the threads: project every vertex once onto
// the grid of samples; make the corners' normals of the objects that need
// them; draw every face, in the order the object holds them, into the
// visibility buffer, which keeps at each sample the nearest face's number;
// then light each pixel once per face its samples show, at the mean of
// those samples, and blend. Faces are taken in their own order, so a
// thread's memory reads run through the scene front to back, and the
// visibility buffer makes the outcome independent of which thread drew
// what. Point clouds go the same way, with vertices in place of faces,
// save that their points are projected as they are drawn: the projection
// pass takes an even sample of them, whose spacing on the image sizes the
// discs and tells how densely each part of the image is covered.
#include "SceneRenderer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "Camera.h"
#include "ColourByte.h"
#include "CornerNormalPasses.h"
#include "CornerNormals.h"
#include "Lighting.h"
#include "PointSpacing.h"
#include "PolygonSplit.h"
#include "ScreenVertex.h"
#include "VisibilityBuffer.h"
#include "WorkArray.h"
#include "WorkerThreads.h"

namespace {

// Faces, vertices, rows or fan triangles a thread takes at a time.
constexpr std::int32_t kChunk = 1 << 14;
// A fan of more triangles than this is drawn by all threads, a chunk of its
// triangles each, once the other faces are drawn: one thread alone would
// take as long as all of them on the rest of the scene.
constexpr std::int32_t kSharedFanTriangles = 4 * kChunk;
constexpr std::int32_t kRowChunk = 16;
// Lighting needs a face's corners at every sample it shows. Up to this many
// corners they are looked up there; a larger polygon's normal and mean
// colour are kept from when it was drawn, so no sample costs more than a
// few corners.
constexpr std::int32_t kCornersAtPixel = kBlendedCorners;
// Points are discs kSpacingRadius times the typical spacing of neighbouring
// points on the image in radius (PointSpacing), so that a dense scan closes
// into a surface, even where its points lie at random. The radius is kept
// between a least one that leaves every point clearly visible,
// kLeastPointPixels pixels (for a cloud of kFewPoints points or fewer, a
// 128th of the image's smaller side), and a largest one, a 96th of that
// side. All discs together never cover the image more than kPointCover
// times, which wins over the least radius (a cloud so dense is a surface
// at any radius); and no disc is so small that it misses every sample.
constexpr double kSpacingRadius = 2.5;
constexpr float kLeastPointPixels = 2;
constexpr std::uint64_t kFewPoints = 500;
constexpr float kFewPointsSide = 1.0f / 128, kLargestPointSide = 1.0f / 96;
constexpr double kPointCover = 32;
// Discs a sample is under, on average, where the points lie densest: from
// a cloud denser than that, an even share of the points is drawn. A surface
// of discs this deep is closed even where its points lie at random.
constexpr double kMostLayers = 24;
constexpr float kLeastPointRadius = 0.75f;  // samples
// The spacing is estimated from about this many points, evenly taken
// (every n-th); the drawing projects every point again as it draws it.
constexpr std::uint64_t kSpacingSample = 1 << 18;
// Projected points taken together to tell which of the points between them
// a dense cloud draws (see Kept).
constexpr std::size_t kSampleRun = 4;
constexpr std::uint32_t kOffGrid = UINT32_MAX;

std::int32_t RoundToInt(float v) {
  return v >= 0 ? std::int32_t(v + 0.5f) : -std::int32_t(0.5f - v);
}

// A well-mixed 32-bit number of an item's: whether a dense cloud draws it.
std::uint32_t Mix(std::uint32_t v) {
  v = (v ^ 0x5BD1E995u) * 0x9E3779B1u;
  v ^= v >> 16;
  v *= 0x85EBCA6Bu;
  v ^= v >> 13;
  v *= 0xC2B2AE35u;
  v ^= v >> 16;
  return v;
}

Vec3 Clamped(Vec3 c) {
  auto one = [](float v) { return v > 0 ? (v < 1 ? v : 1.0f) : 0.0f; };
  return {one(c.x), one(c.y), one(c.z)};
}

// The fit of a prepared scene into the unit sphere at the origin.
struct Fit {
  Vec3 centre;
  float scale = 1;

  explicit Fit(const pScene& scene) {
    if (scene.prepared) {
      centre = Vec3(scene.fitCentre.x, scene.fitCentre.y, scene.fitCentre.z);
      scale = scene.fitScale;
    }
  }
  Vec3 operator()(const pPoint3& p, Vec3 about) const { return (Vec3(p.x, p.y, p.z) - about) * scale; }
};

// One object as the passes see it. Its items are its faces, or its vertices
// when it is a point cloud; item i is numbered firstItem + i in the
// visibility buffer.
struct ObjectWork {
  const pObject* object;
  const pPoint3* points;
  std::int32_t vertexCount, items;
  bool pointCloud;
  std::uint32_t firstItem;
  WorkArray<ScreenVertex> screen;     // per vertex; a point cloud's are projected as they are drawn
  const pVector3* normals = nullptr;  // the object's own, one per vertex; null when it has none or flat
  const pColour* colours = nullptr;   // one per vertex; null when it has none
  std::unique_ptr<CornerNormals> corners;  // made when neither flat nor the object's own normals
  Vec3 centre;                         // the fit's centre in the coordinates of `points`
  const pColour* faceColours = nullptr;  // one per face, drawn flat; null when it has none
  const float* opacity = nullptr;        // a point cloud's, one per vertex, 0 to 1; null: opaque
  bool unlit = false;                    // points drawn in their colours as they are (a splat capture's)
  // A point cloud's: the cell each point projected for the spacing landed
  // in (kOffGrid: none), and per run of kSampleRun of them, the largest
  // share of points any of their cells draws.
  std::vector<std::uint32_t> sampleCells, runShares;
};

// A run of one object's vertices or items that one thread takes at a time.
struct Chunk {
  ObjectWork* object;
  std::int32_t from, to;
};

// A polygon drawn as a fan by all threads: its triangles (0, k, k + 1) for
// k in [from, to) are one chunk.
struct FanChunk {
  const ObjectWork* object;
  const pFace* face;
  std::uint32_t item;
  std::int32_t from, to;
};

// What a pixel's samples show of one item, on its way to being lit: how
// many samples, and their mean position on the grid of samples.
struct Pending {
  std::int32_t x;
  std::uint32_t item;
  std::int32_t samples;
  float sx, sy;
  const ObjectWork* object;
  const pFace* face;  // null for a point
};

// A large polygon's unit normal and mean vertex colour, by item number.
struct KeptSurface {
  std::uint32_t item;
  Vec3 normal, colour;
};

// The colour of a vertex as lighting takes it.
Vec3 ColourAt(const pColour* colours, std::int32_t vertex) {
  const pColour& c = colours[vertex];
  return {c.red, c.green, c.blue};
}

// What lighting needs of the item a run of samples shows, looked up once
// for the run: neighbouring samples mostly show the same face.
struct Surface {
  std::uint32_t item = 0;
  bool known = false;
  const ObjectWork* object = nullptr;
  const pFace* face = nullptr;
  const pMaterial* material = nullptr;
  Vec3 normal;       // unit, by the right-hand rule over the face's vertex order; zero: lit as facing the eye
  Vec3 keptColour;   // a large polygon's or a point's
  std::int32_t corners = 0;  // looked up below; 0 for a large polygon or a point
  ScreenVertex screen[kCornersAtPixel];
  Vec3 cornerNormals[kCornersAtPixel], cornerColours[kCornersAtPixel];
  PolygonTriangles split;
};

class Renderer {
public:
  Renderer(const pScene& scene, const RenderSettings& settings, const DrawExtras* extras)
      : scene(scene),
        settings(settings),
        width(settings.width),
        height(settings.height),
        samples(settings.SamplesPerSide()),
        gridWidth(width * samples),
        gridHeight(height * samples),
        camera(gridWidth, gridHeight, settings.azimuth, settings.elevation),
        lighting(scene),
        fit(scene),
        // Projected coordinates this far outside the grid are left out: it
        // keeps the rasteriser's fixed-point arithmetic exact.
        guard(4.0f * float(std::max(gridWidth, gridHeight)) + 64),
        allowance(kMaxOverdraw * std::int64_t(gridWidth) * std::int64_t(gridHeight)) {
    // Numbers fit 32 bits; the items of objects past that are not drawn
    // (no scene this side of a hundred gigabytes comes near it).
    std::uint64_t numbered = 0;
    for (std::int32_t i = 0; i < scene.objects.CountItems(); ++i) {
      const pObject* object = scene.objects[i];
      if (!object || !object->vertices || object->vertices->CountItems() == 0) continue;
      const std::int32_t vertexCount = object->vertices->CountItems();
      const bool pointCloud = object->faces.CountItems() == 0;
      const std::int32_t items = pointCloud ? vertexCount : object->faces.CountItems();
      if (numbered + std::uint64_t(items) > UINT32_MAX) break;
      ObjectWork work{object,
                      object->vertices->GetItems(),
                      vertexCount,
                      items,
                      pointCloud,
                      std::uint32_t(numbered),
                      WorkArray<ScreenVertex>(pointCloud ? 0 : std::size_t(vertexCount)),
                      nullptr,
                      nullptr,
                      nullptr,
                      Vec3(),
                      nullptr,
                      nullptr,
                      false,
                      {},
                      {}};
      if (object->colours && object->colours->CountItems() >= vertexCount)
        work.colours = object->colours->GetItems();
      work.centre = fit.centre;
      if (extras && extras->Local(*object)) {
        work.points = extras->localPoints.data();
        work.centre = extras->localCentre;
      }
      // Colours chosen for the points (--colour-by) take the place of the
      // object's and of its faces'.
      if (extras && extras->PointColours(*object))
        work.colours = extras->pointColours.data();
      else if (extras && extras->FaceColours(*object))
        work.faceColours = extras->faceColours.data();
      if (pointCloud && extras && extras->PointOpacity(*object)) {
        work.opacity = extras->pointOpacity.data();
        work.unlit = true;
      }
      const bool ownNormals = object->normals && object->normals->CountItems() >= vertexCount;
      if (pointCloud) {
        if (ownNormals && !work.unlit) work.normals = object->normals->GetItems();
      } else if (!settings.flat) {
        if (ownNormals)
          work.normals = object->normals->GetItems();
        else
          work.corners.reset(new CornerNormals(items, vertexCount));
      }
      numbered += std::uint64_t(items);
      if (pointCloud) pointCount += std::uint64_t(items);
      objects.push_back(std::move(work));
    }
    for (ObjectWork& o : objects) {
      AddChunks(vertexChunks, &o, o.vertexCount, kChunk);
      AddChunks(itemChunks, &o, o.items, kChunk);
    }
    pointMaterial = scene.materials.CountItems() > 0 && scene.materials[0] ? scene.materials[0]
                                                                           : &Lighting::FallbackMaterial();
    if (pointCount > 0) {
      spacing.reset(new PointSpacing(gridWidth, gridHeight));
      spacingStride = std::int32_t(std::max<std::uint64_t>(1, pointCount / kSpacingSample));
      for (ObjectWork& o : objects)
        if (o.pointCloud) {
          const std::size_t sampled = (std::size_t(o.vertexCount) + spacingStride - 1) / spacingStride;
          o.sampleCells.resize(sampled);
          sampledPoints += sampled;
        }
    }
  }

  Image Render(RenderReport* report) {
    Image image(width, height);
    VisibilityBuffer visible(gridWidth, gridHeight);
    std::vector<Chunk> gridRowChunks, rowChunks;
    AddChunks(gridRowChunks, nullptr, gridHeight, kRowChunk);
    AddChunks(rowChunks, nullptr, height, kRowChunk);

    using Clock = std::chrono::steady_clock;
    auto since = [](Clock::time_point& from) {
      const Clock::time_point now = Clock::now();
      const double ms = std::chrono::duration<double, std::milli>(now - from).count();
      from = now;
      return ms;
    };
    Clock::time_point start = Clock::now();
    RenderReport times;
    ForChunks(gridRowChunks, [&](const Chunk& c, Scratch&) { visible.Clear(c.from, c.to); });
    ForChunks(vertexChunks, [&](const Chunk& c, Scratch&) { Project(*c.object, c.from, c.to); });
    SizePoints();
    times.projectMs = since(start);
    MakeCornerNormals();
    times.normalsMs = since(start);
    ForChunks(itemChunks,
              [&](const Chunk& c, Scratch& scratch) { Draw(*c.object, c.from, c.to, visible, scratch); });
    // The visibility buffer keeps the nearest surface whatever the order of
    // drawing, so the large fans drawn last change nothing in the image.
    std::vector<FanChunk> fanChunks;
    std::sort(sharedFans.begin(), sharedFans.end(),
              [](const FanChunk& a, const FanChunk& b) { return a.item < b.item; });
    for (const FanChunk& fan : sharedFans)
      for (std::int32_t k = fan.from; k < fan.to; k += kChunk)
        fanChunks.push_back({fan.object, fan.face, fan.item, k, std::min(fan.to, k + kChunk)});
    ForChunks(fanChunks, [&](const FanChunk& c, Scratch& scratch) { DrawFan(c, visible, scratch); });
    std::sort(keptSurfaces.begin(), keptSurfaces.end(),
              [](const KeptSurface& a, const KeptSurface& b) { return a.item < b.item; });
    times.drawMs = since(start);
    ForChunks(rowChunks, [&](const Chunk& c, Scratch& scratch) { Light(visible, c.from, c.to, image, scratch); });
    times.lightMs = since(start);
    if (report) {
      *report = times;
      report->complete = !stopped.load();
      report->work = done.load();
      report->drawn = drawn.load();
    }
    return image;
  }

private:
  // Working room of one thread.
  struct Scratch {
    std::vector<Pending> pending;
    std::vector<Vec3> row;
    std::vector<KeptSurface> kept;
    std::vector<FanChunk> fans;  // large fans left for all threads
    std::vector<std::int32_t> picked;              // points of a cloud to draw
    std::int64_t work = 0, charge = 0, drawn = 0;  // not yet added to the shared counts
  };

  // Counts work done and charges what exceeds its free share; false once
  // the allowance is spent, when drawing stops.
  bool Charge(std::int64_t work, std::int64_t free, Scratch& scratch) {
    scratch.work += work;
    scratch.charge += work > free ? work - free : 0;
    if (scratch.charge >= kWorkBatch) return Settle(scratch);
    return !stopped.load(std::memory_order_relaxed);
  }
  bool Settle(Scratch& scratch) {
    done.fetch_add(scratch.work, std::memory_order_relaxed);
    drawn.fetch_add(scratch.drawn, std::memory_order_relaxed);
    const std::int64_t total = charged.fetch_add(scratch.charge, std::memory_order_relaxed) + scratch.charge;
    scratch.work = scratch.charge = scratch.drawn = 0;
    if (total > allowance) stopped.store(true, std::memory_order_relaxed);
    return !stopped.load(std::memory_order_relaxed);
  }

  static void AddChunks(std::vector<Chunk>& chunks, ObjectWork* o, std::int32_t count, std::int32_t size) {
    for (std::int64_t from = 0; from < count; from += size)
      chunks.push_back({o, std::int32_t(from), std::int32_t(std::min<std::int64_t>(count, from + size))});
  }

  // Runs `step` on every chunk of the list, on all threads, each with its
  // own scratch room; the large polygons' surfaces and fans are gathered
  // afterwards. A thread that fails (out of memory) leaves the other threads
  // no more chunks, and its exception is thrown once they have stopped.
  template <typename Piece, typename Step>
  void ForChunks(const std::vector<Piece>& chunks, Step step) {
    std::atomic<std::size_t> next{0};
    std::mutex gather;
    const unsigned wanted = settings.threads ? settings.threads : HardwareThreads();
    RunOnThreads(unsigned(std::max<std::size_t>(1, std::min<std::size_t>(wanted, chunks.size()))), [&] {
      try {
        Scratch scratch;
        for (std::size_t c; (c = next.fetch_add(1)) < chunks.size();) step(chunks[c], scratch);
        if (scratch.kept.empty() && scratch.fans.empty()) return;
        std::lock_guard<std::mutex> lock(gather);
        keptSurfaces.insert(keptSurfaces.end(), scratch.kept.begin(), scratch.kept.end());
        sharedFans.insert(sharedFans.end(), scratch.fans.begin(), scratch.fans.end());
      } catch (...) {
        next.store(chunks.size());
        throw;
      }
    });
  }

  // Where a vertex lands on the grid; false for one that cannot be drawn.
  bool ProjectVertex(const ObjectWork& o, std::int32_t i, ScreenVertex& v) const {
    float px, py, nearness;
    if (!camera.Project(Placed(o, i), px, py, nearness) || !(std::fabs(px) <= guard) ||
        !(std::fabs(py) <= guard))
      return false;
    v = ScreenVertex{RoundToInt(px * ScreenVertex::kSubpixel), RoundToInt(py * ScreenVertex::kSubpixel),
                     nearness};
    return true;
  }

  // Projects the vertices of faces. Of a point cloud, whose points are
  // projected as they are drawn, every spacingStride-th is projected here
  // and marked for the estimate of their spacing, when it lands on the grid.
  void Project(ObjectWork& o, std::int32_t from, std::int32_t to) {
    if (!o.pointCloud) {
      for (std::int32_t i = from; i < to; ++i)
        if (!ProjectVertex(o, i, o.screen[i])) o.screen[i] = ScreenVertex{0, 0, 0};
      return;
    }
    std::int64_t onGrid = 0;
    const std::int64_t first = (std::int64_t(from) + spacingStride - 1) / spacingStride * spacingStride;
    for (std::int64_t i = first; i < to; i += spacingStride) {
      std::uint32_t& cell = o.sampleCells[std::size_t(i / spacingStride)];
      cell = kOffGrid;
      ScreenVertex v;
      if (!ProjectVertex(o, std::int32_t(i), v)) continue;
      const std::int32_t x = v.x >> ScreenVertex::kSubpixelBits, y = v.y >> ScreenVertex::kSubpixelBits;
      if (x < 0 || x >= gridWidth || y < 0 || y >= gridHeight) continue;
      spacing->Mark(x, y);
      cell = std::uint32_t(spacing->Cell(x, y));
      ++onGrid;
    }
    if (onGrid) marked.fetch_add(onGrid, std::memory_order_relaxed);
  }

  // Sizes the points' discs once they are projected: their radius, and how
  // many overlap on average.
  void SizePoints() {
    if (!spacing) return;
    const float side = float(std::min(width, height)), perPixel = float(samples);
    float least = kLeastPointPixels * perPixel;
    if (pointCount <= kFewPoints) least = std::max(least, side * kFewPointsSide * perPixel);
    const float largest = std::max(least, side * kLargestPointSide * perPixel);
    // The marked points stand for all: the cloud's spacing is theirs over
    // the square root of how many each stands for.
    const double represented = sampledPoints > 0 ? double(pointCount) / double(sampledPoints) : 1;
    const double apart =
        spacing->Spacing(marked.load(), 2 * largest / kSpacingRadius * std::sqrt(represented)) /
        std::sqrt(represented);
    double radius = std::min(std::max(float(kSpacingRadius * apart), least), largest);

    // Where the discs would pile up deeper than kMostLayers, each cell of
    // the image draws an even share of its points, enough for that depth.
    const std::size_t cells = spacing->Cells();
    cellShare.assign(cells, VisibilityBuffer::kWholeDisc);
    cellLayers.assign(cells, 1);
    const double cellArea = double(PointSpacing::kCellSide) * PointSpacing::kCellSide;
    double onGrid = 0, drawnPoints = 0;
    for (std::size_t c = 0; c < cells; ++c) {
      const double points = double(spacing->Count(c)) * represented;
      const double layers = M_PI * radius * radius * points / cellArea;
      const double share = layers > kMostLayers ? kMostLayers / layers : 1;
      if (share < 1) cellShare[c] = std::uint32_t(share * 4294967296.0);
      cellLayers[c] = float(std::max(1.0, std::min(layers, kMostLayers)));
      onGrid += points;
      drawnPoints += points * share;
    }
    drawnPoints += std::max(0.0, double(pointCount) - onGrid);
    // However the points lie, their discs together cover the image at most
    // kPointCover times.
    const double gridArea = double(gridWidth) * double(gridHeight);
    const double most = std::sqrt(kPointCover * gridArea / (M_PI * std::max(1.0, drawnPoints)));
    if (radius > most) {
      for (float& layers : cellLayers)
        layers = float(std::max(1.0, layers * (most / radius) * (most / radius)));
      radius = most;
    }
    pointRadius = std::max(float(radius), kLeastPointRadius);

    for (ObjectWork& o : objects) {
      if (!o.pointCloud) continue;
      o.runShares.assign((o.sampleCells.size() + kSampleRun - 1) / kSampleRun, 0);
      for (std::size_t k = 0; k < o.sampleCells.size(); ++k) {
        const std::uint32_t cell = o.sampleCells[k];
        std::uint32_t& run = o.runShares[k / kSampleRun];
        run = std::max(run, cell == kOffGrid ? VisibilityBuffer::kWholeDisc : cellShare[cell]);
      }
      o.sampleCells = std::vector<std::uint32_t>();
    }
  }

  // Whether a projected point is drawn: whether its cell draws it (see
  // DrawPoints for what comes before), and how many discs that cell has
  // over a sample. Off the grid, its run has decided alone.
  bool Kept(const ScreenVertex& v, std::uint32_t item, float& layers) const {
    layers = 1;
    const std::int32_t x = v.x >> ScreenVertex::kSubpixelBits, y = v.y >> ScreenVertex::kSubpixelBits;
    if (x < 0 || x >= gridWidth || y < 0 || y >= gridHeight) return true;
    const std::size_t cell = spacing->Cell(x, y);
    layers = cellLayers[cell];
    return cellShare[cell] == VisibilityBuffer::kWholeDisc || Mix(item) < cellShare[cell];
  }

  // A vertex where the camera sees it: fitted into the unit sphere and
  // turned so that the chosen axis points up. The lights stay where they
  // are, so a model is lit the same whichever axis it was made up along.
  Vec3 Placed(const ObjectWork& o, std::int32_t vertex) const {
    return TurnUpright(settings.up, fit(o.points[vertex], o.centre));
  }

  // Of every 2^32 samples a point's disc covers, how many it draws, where
  // a sample is under `layers` discs: drawn each with this share, together
  // they let through what lies behind as a single layer of this opacity
  // would.
  static std::uint32_t Share(float opacity, float layers) {
    if (!(opacity > 0)) return 0;
    if (opacity >= 1) return VisibilityBuffer::kWholeDisc;
    const double share = 1 - std::pow(1 - double(opacity), 1 / double(layers));
    return std::uint32_t(std::min(share * 4294967296.0, 4294967294.0));
  }

  // Whether lighting blends normals across the face: those of more corners
  // are lit with one, and their corners take no part in the normals made.
  static bool Blended(const ObjectWork& o, const pFace* face) {
    return face && face->count <= kCornersAtPixel && Drawable(o, *face);
  }

  // The corner normals of the objects that need them, in CornerNormals's
  // passes. An object whose corners outnumber 32-bit numbers is drawn flat.
  void MakeCornerNormals() {
    std::vector<CornerNormalsJob> jobs;
    std::vector<const ObjectWork*> of;  // the object of each job
    for (ObjectWork& o : objects)
      if (o.corners) {
        jobs.push_back({&o.object->faces, o.vertexCount, &o.corners});
        of.push_back(&o);
      }
    if (jobs.empty()) return;
    auto takesPart = [&](std::size_t job, std::int32_t, const pFace& face, Vec3& normal) {
      if (!Blended(*of[job], &face)) return false;
      normal = AreaNormal(*of[job], face);
      return true;
    };
    ::MakeCornerNormals(jobs, settings.threads, takesPart);
  }

  void Draw(const ObjectWork& o, std::int32_t from, std::int32_t to, VisibilityBuffer& visible,
            Scratch& scratch) {
    if (stopped.load(std::memory_order_relaxed)) return;
    if (o.pointCloud) {
      DrawPoints(o, from, to, visible, scratch);
      return;
    }
    for (std::int32_t i = from; i < to; ++i) {
      const pFace* face = o.object->faces[i];
      if (!face || !Drawable(o, *face)) continue;
      ++scratch.drawn;
      if (!DrawFace(o, *face, o.firstItem + std::uint32_t(i), visible, scratch)) break;
    }
    Settle(scratch);
  }

  // Draws the points [from, to) of a cloud. Those a dense cloud passes by
  // are picked out first, without reading them; the others are read ahead
  // of their drawing, as they lie scattered through memory.
  void DrawPoints(const ObjectWork& o, std::int32_t from, std::int32_t to, VisibilityBuffer& visible,
                  Scratch& scratch) {
    std::vector<std::int32_t>& picked = scratch.picked;
    picked.clear();
    // Before a point is read: whether any cell its run's projected points
    // landed in draws it. Points in order lie near each other, so of a
    // dense scan most are passed by unread.
    const std::int64_t runLength = std::int64_t(spacingStride) * std::int64_t(kSampleRun);
    for (std::int64_t start = from; start < to;) {
      const std::int64_t run = start / runLength, end = std::min<std::int64_t>(to, (run + 1) * runLength);
      const std::uint32_t share = o.runShares[std::size_t(run)];
      if (share == VisibilityBuffer::kWholeDisc) {
        for (std::int64_t i = start; i < end; ++i) picked.push_back(std::int32_t(i));
      } else if (share > 0) {
        for (std::int64_t i = start; i < end; ++i)
          if (Mix(o.firstItem + std::uint32_t(i)) < share) picked.push_back(std::int32_t(i));
      }
      start = end;
    }
    constexpr std::size_t kAhead = 16;
    for (std::size_t k = 0; k < picked.size(); ++k) {
      if (k + kAhead < picked.size()) __builtin_prefetch(o.points + picked[k + kAhead]);
      const std::int32_t i = picked[k];
      const std::uint32_t item = o.firstItem + std::uint32_t(i);
      ScreenVertex v;
      float layers;
      if (!ProjectVertex(o, i, v) || !Kept(v, item, layers)) continue;
      ++scratch.drawn;
      const std::uint32_t share = o.opacity ? Share(o.opacity[i], layers) : VisibilityBuffer::kWholeDisc;
      if (share == 0) continue;
      if (!Charge(visible.DrawDisc(v, pointRadius, item, share), kFreeWork, scratch)) break;
    }
    Settle(scratch);
  }

  // Whether the face has three vertices or more, all of the object's own and
  // all projected.
  static bool Drawable(const ObjectWork& o, const pFace& face) {
    if (face.count < 3) return false;
    const std::int32_t* index = face.Indices();
    for (std::int32_t k = 0; k < face.count; ++k)
      if (index[k] < 0 || index[k] >= o.vertexCount || !(o.screen[index[k]].nearness > 0)) return false;
    return true;
  }

  // The fitted corners of a face, by their number in it.
  auto CornersOf(const ObjectWork& o, const std::int32_t* index) const {
    return [this, &o, index](std::int32_t k) { return Placed(o, index[k]); };
  }

  // Draws a drawable face, charging its work as it goes; false once the
  // drawing is to stop, which may be part-way through a polygon. A polygon
  // needs no room that grows with its corners: a fan's triangles are taken
  // straight from its corner list.
  bool DrawFace(const ObjectWork& o, const pFace& face, std::uint32_t item, VisibilityBuffer& visible,
                Scratch& scratch) {
    const std::int32_t* index = face.Indices();
    const std::int32_t count = face.count;
    auto triangle = [&](std::int32_t a, std::int32_t b, std::int32_t c) {
      return Charge(visible.DrawTriangle(o.screen[index[a]], o.screen[index[b]], o.screen[index[c]], item),
                    kFreeWork, scratch);
    };
    if (count == 3) return triangle(0, 1, 2);

    // The corners' work: the check Drawable made, the normal, and for an
    // ear-clipped polygon its split.
    const std::int64_t freeForCorners = kFreeCornerWork * count;
    const Vec3 normal = PolygonNormal(o, face);
    if (count > kCornersAtPixel) scratch.kept.push_back({item, normal, MeanColour(o, face, std::int32_t(item - o.firstItem))});
    if (count > kEarClipCorners) {
      if (!Charge(2 * std::int64_t(count), freeForCorners, scratch)) return false;
      if (count - 2 > kSharedFanTriangles) {
        scratch.fans.push_back({&o, &face, item, 1, count - 1});
        return true;
      }
      for (std::int32_t k = 1; k + 1 < count; ++k)
        if (!triangle(0, k, k + 1)) return false;
      return true;
    }
    PolygonTriangles split;
    const std::int64_t splitWork = SplitPolygon(count, normal, CornersOf(o, index), split);
    if (!Charge(2 * std::int64_t(count) + splitWork, freeForCorners, scratch)) return false;
    for (std::int32_t t = 0; t < split.count; ++t)
      if (!triangle(split.corners[3 * t], split.corners[3 * t + 1], split.corners[3 * t + 2])) return false;
    return true;
  }

  // Draws one chunk of a large fan's triangles, charging them as DrawFace does.
  void DrawFan(const FanChunk& c, VisibilityBuffer& visible, Scratch& scratch) {
    if (stopped.load(std::memory_order_relaxed)) return;
    const std::int32_t* index = c.face->Indices();
    const ScreenVertex* screen = c.object->screen.Data();
    for (std::int32_t k = c.from; k < c.to; ++k)
      if (!Charge(visible.DrawTriangle(screen[index[0]], screen[index[k]], screen[index[k + 1]], c.item), kFreeWork,
                  scratch))
        break;
    Settle(scratch);
  }

  // A drawable face's normal by the right-hand rule over its vertex order,
  // twice its area long (near enough, for a polygon out of its plane).
  Vec3 AreaNormal(const ObjectWork& o, const pFace& face) const {
    return ::AreaNormal(face.count, CornersOf(o, face.Indices()));
  }

  // The unit normal of a drawable face; zero for a face without area in space.
  Vec3 PolygonNormal(const ObjectWork& o, const pFace& face) const {
    Vec3 normal = AreaNormal(o, face);
    if (!Normalise(normal)) normal = Vec3();
    return normal;
  }

  // The mean of a face's vertex colours; zero when the object has none.
  static Vec3 MeanColour(const ObjectWork& o, const pFace& face, std::int32_t f) {
    if (o.faceColours) return ColourAt(o.faceColours, f);
    if (!o.colours) return Vec3();
    Vec3 sum;
    for (std::int32_t k = 0; k < face.count; ++k) sum = sum + ColourAt(o.colours, face.Indices()[k]);
    return sum * (1.0f / float(face.count));
  }

  const ObjectWork& ObjectOf(std::uint32_t item) const {
    auto after = std::upper_bound(objects.begin(), objects.end(), item,
                                  [](std::uint32_t n, const ObjectWork& o) { return n < o.firstItem; });
    return *(after - 1);
  }

  // Lights the pixels of rows [from, to): each item a pixel's samples show
  // is lit once, at the samples' mean position, and the pixel is the mean
  // of its samples' colours, the uncovered ones in the scene colour.
  void Light(const VisibilityBuffer& visible, std::int32_t from, std::int32_t to, Image& image,
             Scratch& scratch) const {
    const Vec3 background(scene.sceneColour.red, scene.sceneColour.green, scene.sceneColour.blue);
    const float share = 1.0f / float(samples * samples);
    std::vector<Pending>& pending = scratch.pending;
    std::vector<Vec3>& row = scratch.row;
    row.resize(std::size_t(width));
    Surface surface;
    for (std::int32_t y = from; y < to; ++y) {
      // The faces a row shows lie all over the scene's memory. Looked up a
      // row at a time, a step per pass, the reads of different pixels go
      // out together instead of waiting on each other.
      pending.clear();
      for (std::int32_t x = 0; x < width; ++x) {
        const std::size_t first = pending.size();
        std::int32_t uncovered = 0;
        for (std::int32_t j = 0; j < samples; ++j) {
          const std::uint64_t* word = visible.Row(y * samples + j) + std::size_t(x) * std::size_t(samples);
          for (std::int32_t i = 0; i < samples; ++i) {
            if (!VisibilityBuffer::Covered(word[i])) {
              ++uncovered;
              continue;
            }
            const std::uint32_t item = VisibilityBuffer::Item(word[i]);
            const float sx = float(x * samples + i) + 0.5f, sy = float(y * samples + j) + 0.5f;
            std::size_t p = first;
            while (p < pending.size() && pending[p].item != item) ++p;
            if (p == pending.size()) pending.push_back({x, item, 0, 0, 0, nullptr, nullptr});
            pending[p].samples += 1;
            pending[p].sx += sx;
            pending[p].sy += sy;
          }
        }
        row[std::size_t(x)] = background * (float(uncovered) * share);
      }
      for (Pending& p : pending) {
        p.sx /= float(p.samples);
        p.sy /= float(p.samples);
        p.object = &ObjectOf(p.item);
        if (!p.object->pointCloud)
          p.face = p.object->object->faces[std::int32_t(p.item - p.object->firstItem)];
      }
      for (const Pending& p : pending)
        if (p.face) __builtin_prefetch(p.face);
      for (const Pending& p : pending)
        if (p.face && p.face->count <= kCornersAtPixel)
          for (std::int32_t k = 0; k < p.face->count; ++k)
            __builtin_prefetch(p.object->points + p.face->Indices()[k]);
      for (const Pending& p : pending) {
        if (!surface.known || p.item != surface.item) Look(p, surface);
        row[std::size_t(p.x)] = row[std::size_t(p.x)] + Clamped(Shade(surface, p.sx, p.sy)) * (float(p.samples) * share);
      }
      std::uint8_t* out = image.Row(y);
      for (std::int32_t x = 0; x < width; ++x) {
        out[3 * x] = ColourByte(row[std::size_t(x)].x);
        out[3 * x + 1] = ColourByte(row[std::size_t(x)].y);
        out[3 * x + 2] = ColourByte(row[std::size_t(x)].z);
      }
    }
  }

  // Looks up what the pending samples show.
  void Look(const Pending& p, Surface& s) const {
    s.item = p.item;
    s.known = true;
    s.object = p.object;
    s.face = p.face;
    s.corners = 0;
    const ObjectWork& o = *p.object;
    if (!p.face) {
      s.material = pointMaterial;
      s.normal = Vec3();
      const std::int32_t vertex = std::int32_t(p.item - o.firstItem);
      s.keptColour = o.colours ? ColourAt(o.colours, vertex) : Vec3();
      if (o.normals) {
        const pVector3& n = o.normals[vertex];
        Vec3 normal(n.x, n.y, n.z);
        if (Normalise(normal)) s.normal = TurnUpright(settings.up, normal);
      }
      return;
    }
    const pFace& face = *p.face;
    s.material = face.material ? face.material : &Lighting::FallbackMaterial();
    if (face.count > kCornersAtPixel) {
      const auto kept = std::lower_bound(keptSurfaces.begin(), keptSurfaces.end(), p.item,
                                         [](const KeptSurface& k, std::uint32_t n) { return k.item < n; });
      s.normal = kept->normal;
      s.keptColour = kept->colour;
      return;
    }
    s.normal = PolygonNormal(o, face);
    s.corners = face.count;
    const std::int32_t* index = face.Indices();
    const std::int32_t f = std::int32_t(p.item - o.firstItem);
    if (o.faceColours) s.keptColour = ColourAt(o.faceColours, f);
    for (std::int32_t k = 0; k < face.count; ++k) {
      s.screen[k] = o.screen[index[k]];
      if (o.normals) {
        const pVector3& n = o.normals[index[k]];
        s.cornerNormals[k] = Vec3(n.x, n.y, n.z);
        s.cornerNormals[k] =
            Normalise(s.cornerNormals[k]) ? TurnUpright(settings.up, s.cornerNormals[k]) : Vec3();
      } else if (o.corners) {
        s.cornerNormals[k] = o.corners->At(f, k);
      }
      if (o.colours) s.cornerColours[k] = ColourAt(o.colours, index[k]);
    }
    if (face.count == 3) {
      s.split.count = 1;
      s.split.corners[0] = 0;
      s.split.corners[1] = 1;
      s.split.corners[2] = 2;
    } else {
      SplitPolygon(face.count, s.normal, CornersOf(o, index), s.split);
    }
  }

  // The perspective-correct weights of the corners of the split triangle
  // that holds grid position (sx, sy), or the one nearest it; its corner
  // numbers in `corner`.
  static void Weights(const Surface& s, float sx, float sy, std::int32_t corner[3], float weight[3]) {
    const double px = double(sx) * ScreenVertex::kSubpixel, py = double(sy) * ScreenVertex::kSubpixel;
    double best = -1e300, bary[3] = {1, 0, 0};
    corner[0] = corner[1] = corner[2] = 0;
    for (std::int32_t t = 0; t < s.split.count; ++t) {
      const std::int32_t* c = s.split.corners + 3 * t;
      const ScreenVertex &a = s.screen[c[0]], &b = s.screen[c[1]], &d = s.screen[c[2]];
      const double area = (double(b.x) - a.x) * (double(d.y) - a.y) - (double(b.y) - a.y) * (double(d.x) - a.x);
      if (area == 0) continue;
      const double wa = ((b.x - px) * (d.y - py) - (b.y - py) * (d.x - px)) / area;
      const double wb = ((d.x - px) * (a.y - py) - (d.y - py) * (a.x - px)) / area;
      const double wc = 1 - wa - wb;
      const double least = std::min(wa, std::min(wb, wc));
      if (least > best) {
        best = least;
        bary[0] = wa;
        bary[1] = wb;
        bary[2] = wc;
        corner[0] = c[0];
        corner[1] = c[1];
        corner[2] = c[2];
      }
    }
    double sum = 0, w[3];
    for (int k = 0; k < 3; ++k) {
      w[k] = std::max(0.0, bary[k]) * double(s.screen[corner[k]].nearness);
      sum += w[k];
    }
    for (int k = 0; k < 3; ++k) weight[k] = sum > 0 ? float(w[k] / sum) : (k == 0 ? 1.0f : 0.0f);
  }

  // The colour of the surface at grid position (sx, sy).
  Vec3 Shade(const Surface& s, float sx, float sy) const {
    const Vec3 towardEye = camera.TowardEye(sx, sy);
    SurfaceColours colours(*s.material);
    if ((s.object->colours && s.corners == 0) || (s.face && s.object->faceColours))
      colours.UseColour(s.keptColour);
    Vec3 normal = s.normal;
    if (!s.face) {
      if (s.object->unlit) return colours.diffuse;
      // Without a normal of its own, a point faces the eye; with one, it is
      // lit on whichever side the eye sees, as faces are.
      if (normal.x == 0 && normal.y == 0 && normal.z == 0) return lighting.ShadePoint(colours);
      return lighting.Shade(colours, Dot(normal, towardEye) < 0 ? -normal : normal, towardEye);
    }
    // A face without area has no normal: it is lit as facing the eye.
    if (normal.x == 0 && normal.y == 0 && normal.z == 0) return lighting.Shade(colours, towardEye, towardEye);

    const bool behind = Dot(normal, towardEye) < 0;
    if (behind) normal = -normal;
    if (s.corners > 0 && (s.object->colours || s.object->normals || s.object->corners)) {
      std::int32_t corner[3];
      float weight[3];
      Weights(s, sx, sy, corner, weight);
      if (s.object->colours)
        colours.UseColour(s.cornerColours[corner[0]] * weight[0] + s.cornerColours[corner[1]] * weight[1] +
                          s.cornerColours[corner[2]] * weight[2]);
      if (s.object->normals || s.object->corners) {
        Vec3 smooth = s.cornerNormals[corner[0]] * weight[0] + s.cornerNormals[corner[1]] * weight[1] +
                      s.cornerNormals[corner[2]] * weight[2];
        // Turned to the side of the face that is lit, whichever way the
        // model's own normals point.
        if (Normalise(smooth)) normal = Dot(smooth, normal) < 0 ? -smooth : smooth;
      }
    }
    if (behind && settings.winding) colours.diffuse = Vec3(Lighting::kBackRed, Lighting::kBackGreen, Lighting::kBackBlue);
    return lighting.Shade(colours, normal, towardEye);
  }

  const pScene& scene;
  const RenderSettings settings;
  const std::int32_t width, height;
  const std::int32_t samples;  // per pixel, each way
  const std::int32_t gridWidth, gridHeight;
  const Camera camera;  // onto the grid of samples
  const Lighting lighting;
  const Fit fit;
  float pointRadius = kLeastPointRadius;  // in samples, once the vertices are projected
  // Per cell of the spacing's grid: of every 2^32 points, how many are
  // drawn, and how many discs lie over a sample.
  std::vector<std::uint32_t> cellShare;
  std::vector<float> cellLayers;
  const float guard;
  const std::int64_t allowance;  // work beyond the free shares
  std::atomic<std::int64_t> charged{0}, done{0}, drawn{0};
  std::atomic<bool> stopped{false};
  std::uint64_t pointCount = 0;           // the point clouds' points
  std::unique_ptr<PointSpacing> spacing;  // null without point clouds
  std::int32_t spacingStride = 1;         // of the points, those projected for the estimate
  std::uint64_t sampledPoints = 0;        // how many that is
  std::atomic<std::int64_t> marked{0};    // of those, the ones that landed on the grid
  const pMaterial* pointMaterial;
  std::vector<ObjectWork> objects;              // in numbering order
  std::vector<Chunk> vertexChunks, itemChunks;  // in object order
  std::vector<KeptSurface> keptSurfaces;        // sorted once drawing is done
  std::vector<FanChunk> sharedFans;             // gathered while drawing, drawn last
};

}  // namespace

Image RenderScene(const pScene& scene, const RenderSettings& settings, RenderReport* report,
                  const DrawExtras* extras) {
  return Renderer(scene, settings, extras).Render(report);
}
