// ostrel's renderer - smooth normals at the corners of a model's faces, from the faces around each vertex,
// split at creases.
#include "CornerNormals.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

const float kCreaseCosine = float(std::cos(CornerNormals::kCreaseDegrees * 3.14159265358979323846 / 180));

}  // namespace

CornerNormals::CornerNormals(std::int32_t faces, std::int32_t vertices)
    : faceCount(faces),
      vertexCount(vertices),
      cornerStart(std::size_t(faces) + 1),
      vertexStart(std::size_t(vertices) + 1),
      vertexFilled(std::size_t(vertices)),
      faceNormals(std::size_t(faces)) {
  std::memset(vertexFilled.Data(), 0, std::size_t(vertices) * sizeof(std::uint32_t));
}

void CornerNormals::AddFace(std::int32_t f, const pFace* face, Vec3 areaNormal) {
  FaceNormal& n = faceNormals[std::size_t(f)];
  n.area = std::sqrt(Dot(areaNormal, areaNormal));
  n.unit = areaNormal;
  if (!std::isfinite(n.area) || !Normalise(n.unit)) n = FaceNormal{Vec3(), 0};
  cornerStart[std::size_t(f)] = face ? std::uint32_t(face->count) : 0;
  if (!face) return;
  const std::int32_t* index = face->Indices();
  for (std::int32_t k = 0; k < face->count; ++k)
    __atomic_fetch_add(&vertexFilled[std::size_t(index[k])], 1u, __ATOMIC_RELAXED);
}

bool CornerNormals::Layout() {
  std::uint64_t corners = 0;
  for (std::int32_t f = 0; f < faceCount; ++f) {
    const std::uint32_t count = cornerStart[std::size_t(f)];
    cornerStart[std::size_t(f)] = std::uint32_t(corners);
    corners += count;
    if (corners >= UINT32_MAX) return false;
  }
  cornerStart[std::size_t(faceCount)] = std::uint32_t(corners);
  // Each vertex's filed corners start where the previous vertex's end; the
  // count becomes the place the next corner goes.
  std::uint32_t at = 0;
  for (std::int32_t v = 0; v < vertexCount; ++v) {
    vertexStart[std::size_t(v)] = at;
    at += vertexFilled[std::size_t(v)];
    vertexFilled[std::size_t(v)] = vertexStart[std::size_t(v)];
  }
  vertexStart[std::size_t(vertexCount)] = at;
  filed = WorkArray<Filed>(corners);
  normals = WorkArray<std::uint32_t>(corners);
  return true;
}

void CornerNormals::FileCorners(std::int32_t f, const pFace& face) {
  const std::int32_t* index = face.Indices();
  const std::uint32_t first = cornerStart[std::size_t(f)];
  for (std::int32_t k = 0; k < face.count; ++k) {
    const std::uint32_t at = __atomic_fetch_add(&vertexFilled[std::size_t(index[k])], 1u, __ATOMIC_RELAXED);
    filed[at] = Filed{std::uint32_t(f), first + std::uint32_t(k)};
  }
}

void CornerNormals::Smooth(std::int32_t from, std::int32_t to) {
  for (std::int32_t v = from; v < to; ++v) {
    const Filed* begin = filed.Data() + vertexStart[std::size_t(v)];
    const Filed* end = filed.Data() + vertexStart[std::size_t(v) + 1];
    if (begin == end) continue;

    // The groups' first faces: each the face of the lowest corner number
    // that no earlier group takes.
    Vec3 seeds[kMaxGroups];
    int groups = 0;
    auto taken = [&](Vec3 unit, int by) {
      for (int g = 0; g < by; ++g)
        if (Dot(unit, seeds[g]) >= kCreaseCosine) return true;
      return false;
    };
    auto groupOf = [&](Vec3 unit) {
      int best = 0;
      float bestCosine = -2;
      for (int g = 0; g < groups; ++g) {
        const float cosine = Dot(unit, seeds[g]);
        if (cosine >= kCreaseCosine) return g;
        if (cosine > bestCosine) {
          best = g;
          bestCosine = cosine;
        }
      }
      return best;
    };
    float heaviest = 0;
    std::uint32_t lowest = UINT32_MAX;
    for (const Filed* e = begin; e != end; ++e) {
      const FaceNormal& n = faceNormals[e->face];
      heaviest = std::max(heaviest, n.area);
      if (n.area > 0 && e->corner < lowest) {
        lowest = e->corner;
        seeds[0] = n.unit;
      }
    }
    groups = lowest == UINT32_MAX ? 0 : 1;

    // Sums in integers, whose addition does not depend on the order; the
    // scale keeps the largest possible total within 2^52. Each pass adds
    // the faces the newest group takes to its sum and finds the next
    // group's first face; once there are kMaxGroups, the faces none takes
    // join the nearest.
    const double scale = groups ? std::ldexp(1.0, 52) / (double(heaviest) * double(end - begin)) : 0;
    std::int64_t sums[kMaxGroups][3] = {};
    auto add = [&](const FaceNormal& n, int g) {
      const double weight = double(n.area) * scale;
      sums[g][0] += std::int64_t(double(n.unit.x) * weight);
      sums[g][1] += std::int64_t(double(n.unit.y) * weight);
      sums[g][2] += std::int64_t(double(n.unit.z) * weight);
    };
    while (groups > 0) {
      const int newest = groups - 1;
      lowest = UINT32_MAX;
      Vec3 next;
      for (const Filed* e = begin; e != end; ++e) {
        const FaceNormal& n = faceNormals[e->face];
        if (!(n.area > 0) || taken(n.unit, newest)) continue;
        if (Dot(n.unit, seeds[newest]) >= kCreaseCosine) {
          add(n, newest);
        } else if (e->corner < lowest) {
          lowest = e->corner;
          next = n.unit;
        }
      }
      if (lowest == UINT32_MAX) break;
      if (groups == kMaxGroups) {
        for (const Filed* e = begin; e != end; ++e) {
          const FaceNormal& n = faceNormals[e->face];
          if (n.area > 0 && !taken(n.unit, groups)) add(n, groupOf(n.unit));
        }
        break;
      }
      seeds[groups++] = next;
    }
    std::uint32_t packed[kMaxGroups];
    for (int g = 0; g < groups; ++g) {
      Vec3 normal = Vec3(float(sums[g][0]), float(sums[g][1]), float(sums[g][2]));
      // Faces that cancel out (a sheet folded flat) keep their first face's way.
      packed[g] = Pack(Normalise(normal) ? normal : seeds[g]);
    }
    for (const Filed* e = begin; e != end; ++e) {
      const FaceNormal& n = faceNormals[e->face];
      normals[e->corner] = n.area > 0 ? packed[groups == 1 ? 0 : groupOf(n.unit)] : kNoNormal;
    }
  }
}

void CornerNormals::Release() {
  vertexStart = WorkArray<std::uint32_t>();
  vertexFilled = WorkArray<std::uint32_t>();
  faceNormals = WorkArray<FaceNormal>();
  filed = WorkArray<Filed>();
}

std::uint32_t CornerNormals::Pack(Vec3 unit) {
  const float sum = std::fabs(unit.x) + std::fabs(unit.y) + std::fabs(unit.z);
  if (!(sum > 0)) return kNoNormal;
  float u = unit.x / sum, v = unit.y / sum;
  if (unit.z < 0) {
    // The lower half folds over the diamond's edges.
    const float fu = (1 - std::fabs(v)) * (u >= 0 ? 1 : -1), fv = (1 - std::fabs(u)) * (v >= 0 ? 1 : -1);
    u = fu;
    v = fv;
  }
  auto bits = [](float c) {
    return std::uint32_t(std::uint16_t(std::int16_t(std::lround(std::clamp(c, -1.0f, 1.0f) * 32767))));
  };
  return bits(u) << 16 | bits(v);
}

Vec3 CornerNormals::Unpack(std::uint32_t packed) {
  if (packed == kNoNormal) return Vec3();
  const float u = float(std::int16_t(std::uint16_t(packed >> 16))) / 32767,
              v = float(std::int16_t(std::uint16_t(packed))) / 32767;
  Vec3 n(u, v, 1 - std::fabs(u) - std::fabs(v));
  if (n.z < 0) {
    n.x = (1 - std::fabs(v)) * (u >= 0 ? 1 : -1);
    n.y = (1 - std::fabs(u)) * (v >= 0 ? 1 : -1);
  }
  Normalise(n);
  return n;
}
