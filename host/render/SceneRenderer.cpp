// ostrel's renderer - draws a prepared scene from the fixed viewpoint into an RGB image.
//
// Three passes, each shared among the threads: project every vertex once;
// draw every face, in the order the object holds them, into the visibility
// buffer, which keeps at each pixel the nearest face's number; then light
// each covered pixel once, from the face it shows. Faces are taken in their
// own order, so a thread's memory reads run through the scene front to back,
// and the visibility buffer makes the outcome independent of which thread
// drew what. Point clouds go the same way, with vertices in place of faces.
#include "SceneRenderer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "Camera.h"
#include "Lighting.h"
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
// Lighting needs a face's normal at every pixel it shows. Up to this many
// corners it is worked out there from the corners; a larger polygon's is
// kept from when it was drawn, so no pixel costs more than a few corners.
constexpr std::int32_t kCornersForNormalAtPixel = 8;

std::int32_t RoundToInt(float v) {
  return v >= 0 ? std::int32_t(v + 0.5f) : -std::int32_t(0.5f - v);
}

std::uint8_t ToByte(float c) {
  return c > 0 ? (c < 1 ? std::uint8_t(c * 255 + 0.5f) : 255) : 0;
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
  Vec3 operator()(const pPoint3& p) const { return (Vec3(p.x, p.y, p.z) - centre) * scale; }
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
  WorkArray<ScreenVertex> screen;  // per vertex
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

// A covered pixel on its way to being lit.
struct Pending {
  std::int32_t x;
  std::uint32_t item;
  const ObjectWork* object;
  const pFace* face;  // null for a point
};

// The unit normals of the large polygons drawn, by item number.
using PolygonNormals = std::vector<std::pair<std::uint32_t, Vec3>>;

class Renderer {
public:
  Renderer(const pScene& scene, const RenderSettings& settings)
      : scene(scene),
        width(settings.width),
        height(settings.height),
        threads(settings.threads),
        camera(width, height),
        lighting(scene),
        fit(scene),
        pointSide(std::max<std::int32_t>(1, std::min(width, height) / 300)),
        // Projected coordinates this far outside the image are left out: it
        // keeps the rasteriser's fixed-point arithmetic exact.
        guard(4.0f * float(std::max(width, height)) + 64),
        allowance(kMaxOverdraw * std::int64_t(width) * std::int64_t(height)) {
    // Numbers fit 32 bits; the items of objects past that are not drawn
    // (no scene this side of a hundred gigabytes comes near it).
    std::uint64_t numbered = 0;
    for (std::int32_t i = 0; i < scene.objects.CountItems(); ++i) {
      const pObject* object = scene.objects[i];
      if (!object || !object->vertices || object->vertices->CountItems() == 0) continue;
      const bool pointCloud = object->faces.CountItems() == 0;
      const std::int32_t items = pointCloud ? object->vertices->CountItems() : object->faces.CountItems();
      if (numbered + std::uint64_t(items) > UINT32_MAX) break;
      ObjectWork work{object,
                      object->vertices->GetItems(),
                      object->vertices->CountItems(),
                      items,
                      pointCloud,
                      std::uint32_t(numbered),
                      WorkArray<ScreenVertex>(std::size_t(object->vertices->CountItems()))};
      numbered += std::uint64_t(items);
      objects.push_back(std::move(work));
    }
    for (ObjectWork& o : objects) {
      AddChunks(vertexChunks, &o, o.vertexCount, kChunk);
      AddChunks(itemChunks, &o, o.items, kChunk);
    }
    pointMaterial = scene.materials.CountItems() > 0 && scene.materials[0] ? scene.materials[0]
                                                                           : &Lighting::FallbackMaterial();
  }

  Image Render(RenderReport* report) {
    Image image(width, height);
    VisibilityBuffer visible(width, height);
    std::vector<Chunk> rowChunks;
    AddChunks(rowChunks, nullptr, height, kRowChunk);

    ForChunks(rowChunks, [&](const Chunk& c, Scratch&) { visible.Clear(c.from, c.to); });
    ForChunks(vertexChunks, [&](const Chunk& c, Scratch&) { Project(*c.object, c.from, c.to); });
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
    std::sort(polygonNormals.begin(), polygonNormals.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    ForChunks(rowChunks, [&](const Chunk& c, Scratch& scratch) {
      Light(visible, c.from, c.to, image, scratch.pending);
    });
    if (report) {
      report->complete = !stopped.load();
      report->work = done.load();
    }
    return image;
  }

private:
  // Working room of one thread.
  struct Scratch {
    std::vector<Pending> pending;
    PolygonNormals normals;
    std::vector<FanChunk> fans;  // large fans left for all threads
    std::int64_t work = 0, charge = 0;  // not yet added to the shared counts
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
    const std::int64_t total = charged.fetch_add(scratch.charge, std::memory_order_relaxed) + scratch.charge;
    scratch.work = scratch.charge = 0;
    if (total > allowance) stopped.store(true, std::memory_order_relaxed);
    return !stopped.load(std::memory_order_relaxed);
  }

  static void AddChunks(std::vector<Chunk>& chunks, ObjectWork* o, std::int32_t count, std::int32_t size) {
    for (std::int64_t from = 0; from < count; from += size)
      chunks.push_back({o, std::int32_t(from), std::int32_t(std::min<std::int64_t>(count, from + size))});
  }

  // Runs `step` on every chunk of the list, on all threads, each with its
  // own scratch room; the large polygons' normals and fans are gathered
  // afterwards. A thread that fails (out of memory) leaves the other threads
  // no more chunks, and its exception is thrown once they have stopped.
  template <typename Piece, typename Step>
  void ForChunks(const std::vector<Piece>& chunks, Step step) {
    std::atomic<std::size_t> next{0};
    std::mutex gather;
    const unsigned wanted = threads ? threads : HardwareThreads();
    RunOnThreads(unsigned(std::max<std::size_t>(1, std::min<std::size_t>(wanted, chunks.size()))), [&] {
      try {
        Scratch scratch;
        for (std::size_t c; (c = next.fetch_add(1)) < chunks.size();) step(chunks[c], scratch);
        if (scratch.normals.empty() && scratch.fans.empty()) return;
        std::lock_guard<std::mutex> lock(gather);
        polygonNormals.insert(polygonNormals.end(), scratch.normals.begin(), scratch.normals.end());
        sharedFans.insert(sharedFans.end(), scratch.fans.begin(), scratch.fans.end());
      } catch (...) {
        next.store(chunks.size());
        throw;
      }
    });
  }

  void Project(ObjectWork& o, std::int32_t from, std::int32_t to) const {
    for (std::int32_t i = from; i < to; ++i) {
      float px, py, nearness;
      if (camera.Project(fit(o.points[i]), px, py, nearness) && std::fabs(px) <= guard &&
          std::fabs(py) <= guard)
        o.screen[i] = ScreenVertex{RoundToInt(px * ScreenVertex::kSubpixel),
                                   RoundToInt(py * ScreenVertex::kSubpixel), nearness};
      else
        o.screen[i] = ScreenVertex{0, 0, 0};
    }
  }

  void Draw(const ObjectWork& o, std::int32_t from, std::int32_t to, VisibilityBuffer& visible,
            Scratch& scratch) {
    if (stopped.load(std::memory_order_relaxed)) return;
    for (std::int32_t i = from; i < to; ++i) {
      const std::uint32_t item = o.firstItem + std::uint32_t(i);
      if (o.pointCloud) {
        if (o.screen[i].nearness > 0 &&
            !Charge(visible.DrawPoint(o.screen[i], pointSide, item), kFreeWork, scratch))
          break;
      } else {
        const pFace* face = o.object->faces[i];
        if (face && Drawable(o, *face) && !DrawFace(o, *face, item, visible, scratch)) break;
      }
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
    return [this, &o, index](std::int32_t k) { return fit(o.points[index[k]]); };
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
    if (count > kCornersForNormalAtPixel) scratch.normals.emplace_back(item, normal);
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

  // The unit normal of a drawable face, by the right-hand rule over its
  // vertex order; zero for a face without area in space.
  Vec3 PolygonNormal(const ObjectWork& o, const pFace& face) const {
    const std::int32_t* index = face.Indices();
    Vec3 normal;
    if (face.count == 3) {
      const Vec3 a = fit(o.points[index[0]]);
      normal = Cross(fit(o.points[index[1]]) - a, fit(o.points[index[2]]) - a);
    } else {
      normal = NewellNormal(face.count, CornersOf(o, index));
    }
    if (!Normalise(normal)) normal = Vec3();
    return normal;
  }

  const ObjectWork& ObjectOf(std::uint32_t item) const {
    auto after = std::upper_bound(objects.begin(), objects.end(), item,
                                  [](std::uint32_t n, const ObjectWork& o) { return n < o.firstItem; });
    return *(after - 1);
  }

  void Light(const VisibilityBuffer& visible, std::int32_t from, std::int32_t to, Image& image,
             std::vector<Pending>& pending) const {
    const std::uint8_t background[3] = {ToByte(scene.sceneColour.red), ToByte(scene.sceneColour.green),
                                        ToByte(scene.sceneColour.blue)};
    // Neighbouring pixels mostly show the same face: its normal is kept.
    std::uint32_t lastItem = 0;
    Vec3 normal;
    const pMaterial* material = nullptr;
    bool facesEye = false, known = false;
    for (std::int32_t y = from; y < to; ++y) {
      const std::uint64_t* word = visible.Row(y);
      std::uint8_t* out = image.Row(y);
      // The faces a row shows lie all over the scene's memory. Looked up a
      // row at a time, a step per pass, the reads of different pixels go
      // out together instead of waiting on each other.
      pending.clear();
      for (std::int32_t x = 0; x < width; ++x) {
        if (VisibilityBuffer::Covered(word[x]))
          pending.push_back({x, VisibilityBuffer::Item(word[x]), nullptr, nullptr});
        else
          std::memcpy(out + 3 * std::size_t(x), background, 3);
      }
      for (Pending& p : pending) {
        p.object = &ObjectOf(p.item);
        if (!p.object->pointCloud)
          p.face = p.object->object->faces[std::int32_t(p.item - p.object->firstItem)];
      }
      for (const Pending& p : pending)
        if (p.face) __builtin_prefetch(p.face);
      for (const Pending& p : pending)
        if (p.face && p.face->count <= kCornersForNormalAtPixel)
          for (std::int32_t k = 0; k < p.face->count; ++k)
            __builtin_prefetch(p.object->points + p.face->Indices()[k]);
      for (const Pending& p : pending) {
        if (!known || p.item != lastItem) {
          Surface(p, normal, material, facesEye);
          lastItem = p.item;
          known = true;
        }
        const Vec3 towardEye = camera.TowardEye(float(p.x) + 0.5f, float(y) + 0.5f);
        // A point, or a face without area, has no normal: it is lit as facing the eye.
        const Vec3 colour = lighting.Shade(*material, facesEye ? towardEye : normal, towardEye);
        std::uint8_t* pixel = out + 3 * std::size_t(p.x);
        pixel[0] = ToByte(colour.x);
        pixel[1] = ToByte(colour.y);
        pixel[2] = ToByte(colour.z);
      }
    }
  }

  // What the pixel shows is made of.
  void Surface(const Pending& p, Vec3& normal, const pMaterial*& material, bool& facesEye) const {
    if (!p.face) {
      material = pointMaterial;
      facesEye = true;
      return;
    }
    const pFace& face = *p.face;
    material = face.material ? face.material : &Lighting::FallbackMaterial();
    if (face.count > kCornersForNormalAtPixel) {
      auto kept = std::lower_bound(polygonNormals.begin(), polygonNormals.end(), p.item,
                                   [](const auto& entry, std::uint32_t n) { return entry.first < n; });
      normal = kept->second;
    } else {
      normal = PolygonNormal(*p.object, face);
    }
    facesEye = normal.x == 0 && normal.y == 0 && normal.z == 0;
  }

  const pScene& scene;
  const std::int32_t width, height;
  const unsigned threads;
  const Camera camera;
  const Lighting lighting;
  const Fit fit;
  const std::int32_t pointSide;
  const float guard;
  const std::int64_t allowance;  // work beyond the free shares
  std::atomic<std::int64_t> charged{0}, done{0};
  std::atomic<bool> stopped{false};
  const pMaterial* pointMaterial;
  std::vector<ObjectWork> objects;              // in numbering order
  std::vector<Chunk> vertexChunks, itemChunks;  // in object order
  PolygonNormals polygonNormals;                // sorted once drawing is done
  std::vector<FanChunk> sharedFans;             // gathered while drawing, drawn last
};

}  // namespace

Image RenderScene(const pScene& scene, const RenderSettings& settings, RenderReport* report) {
  return Renderer(scene, settings).Render(report);
}
