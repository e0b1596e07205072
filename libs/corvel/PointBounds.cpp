// Scene library - the bounds of the finite points of an array, worked out on several threads when it is long.
#include "PointBounds.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

#include "WorkerThreads.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// Points below which a piece is not worth a thread: a few MiB of them.
constexpr std::int32_t kPiecePoints = std::int32_t(1) << 18;

PointBounds Walk(const pPoint3* points, std::int32_t count) {
  PointBounds bounds;
#ifdef __SSE2__
  // The three axes side by side in one register (z twice): a point takes
  // one min and one max, with no branch on the values. _mm_min_ps(v, lo) is
  // v < lo ? v : lo on each lane, std::min(lo, v) exactly, and likewise for
  // the max, so that 0 and -0 resolve as in the plain walk below.
  __m128 lo = _mm_setr_ps(bounds.lo.x, bounds.lo.y, bounds.lo.z, bounds.lo.z);
  __m128 hi = _mm_setr_ps(bounds.hi.x, bounds.hi.y, bounds.hi.z, bounds.hi.z);
  const __m128 zero = _mm_setzero_ps();
  bool any = false;
  for (std::int32_t i = 0; i < count; ++i) {
    const pPoint3& p = points[i];
    const __m128 v = _mm_setr_ps(p.x, p.y, p.z, p.z);
    // v - v is 0 on the finite lanes, NaN on the others.
    if (_mm_movemask_ps(_mm_cmpeq_ps(_mm_sub_ps(v, v), zero)) != 0xF) continue;
    any = true;
    lo = _mm_min_ps(v, lo);
    hi = _mm_max_ps(v, hi);
  }
  float l[4], h[4];
  _mm_storeu_ps(l, lo);
  _mm_storeu_ps(h, hi);
  bounds.any = any;
  bounds.lo = pPoint3(l[0], l[1], l[2]);
  bounds.hi = pPoint3(h[0], h[1], h[2]);
#else
  for (std::int32_t i = 0; i < count; ++i) {
    const pPoint3& p = points[i];
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) continue;
    PointBounds one;
    one.any = true;
    one.lo = one.hi = p;
    bounds.Merge(one);
  }
#endif
  return bounds;
}

}  // namespace

void PointBounds::Merge(const PointBounds& later) {
  if (!later.any) return;
  // std::min keeps its first argument on a tie, as the walk keeps the
  // earlier point.
  lo = pPoint3(std::min(lo.x, later.lo.x), std::min(lo.y, later.lo.y), std::min(lo.z, later.lo.z));
  hi = pPoint3(std::max(hi.x, later.hi.x), std::max(hi.y, later.hi.y), std::max(hi.z, later.hi.z));
  any = true;
}

PointBounds BoundsOf(const pPoint3* points, std::int32_t count) {
  const unsigned threads = std::min<unsigned>(HardwareThreads(), unsigned(std::max(count / kPiecePoints, 1)));
  if (threads < 2) return Walk(points, count);
  const std::int32_t pieces = std::int32_t(threads) * 2;
  const std::int32_t perPiece = (count + pieces - 1) / pieces;
  std::vector<PointBounds> bounds(static_cast<std::size_t>(pieces));
  std::atomic<std::int32_t> next{0};
  RunOnThreads(threads, [&] {
    for (std::int32_t piece; (piece = next.fetch_add(1)) < pieces;) {
      const std::int32_t from = std::min(count, piece * perPiece);
      bounds[std::size_t(piece)] = Walk(points + from, std::min(count - from, perPiece));
    }
  });
  PointBounds all;
  for (const PointBounds& piece : bounds) all.Merge(piece);
  return all;
}
