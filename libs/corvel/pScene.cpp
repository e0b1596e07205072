// Scene library - a scene: materials, objects, lights, background colour and its fit into a sphere.
#include "pScene.h"

#include <algorithm>
#include <cmath>

#include "PointBounds.h"

pScene::pScene(const char* sceneName, std::int32_t materialSlots, std::int32_t materialGrowth,
               std::int32_t objectSlots, std::int32_t objectGrowth, std::int32_t lightSlots,
               std::int32_t lightGrowth)
    : name(sceneName ? sceneName : ""), materials(materialSlots, materialGrowth),
      objects(objectSlots, objectGrowth), lights(lightSlots, lightGrowth) {}

pScene::~pScene() = default;

namespace {
// Vertices between two progress reports.
constexpr std::int64_t kVerticesPerReport = std::int64_t(1) << 20;
}  // namespace

void pScene::Preprocess(pSphere* sphere, KAVappliInterface* appli, float progressFrom, float progressTo) {
  std::int64_t total = 0, done = 0;
  for (std::int32_t o = 0; o < objects.CountItems(); ++o) total += objects[o]->vertices->CountItems();
  auto report = [&](double share) {
    if (appli) appli->Progress("preparing", progressFrom + (progressTo - progressFrom) * float(share));
  };
  report(0);
  // Bounds of the finite points, from infinities inward; the min and max of
  // each axis come out as a walk from the first finite point gives them.
  PointBounds bounds;
  for (std::int32_t o = 0; o < objects.CountItems(); ++o) {
    const CorvelArray<pPoint3>& points = *objects[o]->vertices;
    const std::int32_t n = points.CountItems();
    for (std::int32_t from = 0, to; from < n; from = to) {
      // Up to the next report, which comes every kVerticesPerReport points
      // counted over all objects.
      const std::int64_t untilReport = kVerticesPerReport - done % kVerticesPerReport;
      to = std::int32_t(std::min<std::int64_t>(n, from + untilReport));
      bounds.Merge(BoundsOf(points.GetItems() + from, to - from));
      done += to - from;
      if (done % kVerticesPerReport == 0) report(double(done) / double(total));
    }
  }
  hasBounds = bounds.any;
  if (hasBounds) {
    boundsMin = bounds.lo;
    boundsMax = bounds.hi;
  }
  fitCentre = pPoint3();
  fitScale = 1;
  if (hasBounds && sphere) {
    // Half the diagonal, in double so that huge finite bounds do not overflow.
    double dx = double(boundsMax.x) - boundsMin.x, dy = double(boundsMax.y) - boundsMin.y,
           dz = double(boundsMax.z) - boundsMin.z;
    double halfDiagonal = 0.5 * std::sqrt(dx * dx + dy * dy + dz * dz);
    fitCentre = pPoint3(float(0.5 * (double(boundsMin.x) + boundsMax.x)),
                        float(0.5 * (double(boundsMin.y) + boundsMax.y)),
                        float(0.5 * (double(boundsMin.z) + boundsMax.z)));
    if (halfDiagonal > 0) fitScale = float(sphere->radius / halfDiagonal);
  }
  prepared = true;
  report(1);
}
