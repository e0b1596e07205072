// ostrel's renderer - CornerNormals's passes over the faces and vertices of several objects, shared among
// threads; the renderer and the HTML page make their smooth normals through here.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "CornerNormals.h"
#include "PolygonSplit.h"
#include "WorkerThreads.h"
#include "pFaceList.h"

// Faces of up to this many corners are shaded smooth, their corners'
// normals blended across them; larger ones are lit with one normal, and
// their corners take no part in the normals made.
constexpr std::int32_t kBlendedCorners = 8;

// A face's normal by the right-hand rule over its corners, twice its area
// long (near enough, for a polygon out of its plane): what the corners'
// normals are weighted by. `cornerAt(k)` gives corner k of `count`, 3 or more.
template <typename CornerAt>
Vec3 AreaNormal(std::int32_t count, CornerAt cornerAt) {
  if (count == 3) {
    const Vec3 a = cornerAt(0);
    return Cross(cornerAt(1) - a, cornerAt(2) - a);
  }
  return NewellNormal(count, cornerAt);
}

// One object whose corners get normals: its faces, its vertex count, and
// the CornerNormals made for it beforehand (for that many faces and
// vertices), which the passes fill.
struct CornerNormalsJob {
  const pFaceList* faces;
  std::int32_t vertexCount;
  std::unique_ptr<CornerNormals>* corners;  // left null when the object's corners outnumber 32-bit numbers
};

// Runs CornerNormals's passes for every job, each pass shared among
// `threads` threads (0: one per hardware thread) in chunks of faces or
// vertices of all the jobs together. `takesPart(job, f, face, areaNormal)`
// says whether face f of jobs[job] takes part, and if so sets its normal
// scaled by its area; it is called once per face, on any thread. The
// outcome does not depend on the threads. An exception on any thread
// (std::bad_alloc) is thrown here once all have stopped.
template <typename TakesPart>
void MakeCornerNormals(const std::vector<CornerNormalsJob>& jobs, unsigned threads, TakesPart takesPart) {
  constexpr std::int32_t kChunk = 1 << 14;
  struct Chunk {
    std::size_t job;
    std::int32_t from, to;
  };
  std::vector<Chunk> faceChunks, vertexChunks;
  auto addChunks = [](std::vector<Chunk>& chunks, std::size_t job, std::int32_t count) {
    for (std::int64_t from = 0; from < count; from += kChunk)
      chunks.push_back({job, std::int32_t(from), std::int32_t(std::min<std::int64_t>(count, from + kChunk))});
  };
  for (std::size_t j = 0; j < jobs.size(); ++j) {
    addChunks(faceChunks, j, jobs[j].faces->CountItems());
    addChunks(vertexChunks, j, jobs[j].vertexCount);
  }
  auto forChunks = [threads](const std::vector<Chunk>& chunks, auto step) {
    ForEachPiece(chunks.size(), threads, [&](std::size_t c) { step(chunks[c]); });
  };
  forChunks(faceChunks, [&](const Chunk& c) {
    const CornerNormalsJob& job = jobs[c.job];
    for (std::int32_t f = c.from; f < c.to; ++f) {
      const pFace* face = (*job.faces)[f];
      Vec3 areaNormal;
      const bool takes = face && takesPart(c.job, f, *face, areaNormal);
      (*job.corners)->AddFace(f, takes ? face : nullptr, takes ? areaNormal : Vec3());
    }
  });
  for (const CornerNormalsJob& job : jobs)
    if (!(*job.corners)->Layout()) job.corners->reset();
  forChunks(faceChunks, [&](const Chunk& c) {
    const CornerNormalsJob& job = jobs[c.job];
    if (!*job.corners) return;
    for (std::int32_t f = c.from; f < c.to; ++f)
      if ((*job.corners)->Taken(f)) (*job.corners)->FileCorners(f, *(*job.faces)[f]);
  });
  forChunks(vertexChunks, [&](const Chunk& c) {
    if (*jobs[c.job].corners) (*jobs[c.job].corners)->Smooth(c.from, c.to);
  });
  for (const CornerNormalsJob& job : jobs)
    if (*job.corners) (*job.corners)->Release();
}
