// ostrel's HTML page - an object as the viewer draws it: its faces split into triangles, and a normal per
// render vertex.
//
// Passes, each shared among the threads in chunks: count each chunk of
// faces' triangles; make the corners' normals; write the triangles and
// each corner's normal where the chunk's count puts them; give each vertex
// the normal of its lowest corner; gather the corners whose normal differs
// from their vertex's. Those, few but for faceted models, are made extra
// render vertices on one thread, in corner order.
#include "ViewerMesh.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <unordered_map>

#include "ColourByte.h"
#include "CornerNormalPasses.h"
#include "CornerNormals.h"
#include "PolygonSplit.h"
#include "WorkerThreads.h"

namespace {

constexpr std::size_t kChunk = 1 << 14;  // faces, triangles or vertices a thread takes at a time
constexpr std::uint32_t kUnused = UINT32_MAX;

// Runs step(chunk, from, to) for every chunk of [0, count), on all threads.
template <typename Step>
void ForChunks(std::size_t count, unsigned threads, Step step) {
  ForEachPiece((count + kChunk - 1) / kChunk, threads,
               [&](std::size_t c) { step(c, c * kChunk, std::min(count, (c + 1) * kChunk)); });
}

class MeshBuilder {
public:
  MeshBuilder(const pObject& object, const ViewerFit& fit, unsigned threads, const pPoint3* localPoints,
              const pColour* faceColours)
      : object(object), fit(fit), threads(threads), points(localPoints ? localPoints : object.vertices->GetItems()),
        vertexCount(object.vertices->CountItems()), faceCount(object.faces.CountItems()), faceColours(faceColours) {}

private:
  // As the renderer draws a face: three vertices or more, all of the
  // object's own and all finite (a vertex at infinity would smear its
  // triangles across the whole view).
  bool Drawn(const pFace& face) const {
    if (face.count < 3) return false;
    const std::int32_t* index = face.Indices();
    for (std::int32_t k = 0; k < face.count; ++k) {
      if (index[k] < 0 || index[k] >= vertexCount) return false;
      const pPoint3& p = points[index[k]];
      if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
    }
    return true;
  }

  auto CornersOf(const pFace& face) const {
    return [this, index = face.Indices()](std::int32_t k) {
      const pPoint3& p = points[index[k]];
      return (Vec3(p.x, p.y, p.z) - fit.centre) * fit.scale;
    };
  }

public:
  ViewerMesh Build() {
    ViewerMesh mesh;
    mesh.pointCloud = faceCount == 0;
    const bool fileNormals = object.normals && object.normals->CountItems() >= vertexCount;
    if (mesh.pointCloud) {
      if (fileNormals) FileNormals(mesh);
      return mesh;
    }
    CountTriangles(mesh);
    std::unique_ptr<CornerNormals> corners;
    if (!fileNormals) {
      corners.reset(new CornerNormals(faceCount, vertexCount));
      std::vector<CornerNormalsJob> jobs = {{&object.faces, vertexCount, &corners}};
      MakeCornerNormals(jobs, threads, [&](std::size_t, std::int32_t, const pFace& face, Vec3& normal) {
        if (face.count > kBlendedCorners || !Drawn(face)) return false;
        normal = AreaNormal(face.count, CornersOf(face));
        return true;
      });
    }
    std::vector<std::uint32_t> cornerNormals(fileNormals ? 0 : mesh.triangles.size());
    WriteTriangles(mesh, corners.get(), fileNormals ? nullptr : cornerNormals.data());
    if (fileNormals)
      FileNormals(mesh);
    else
      SplitNormals(mesh, cornerNormals);
    return mesh;
  }

private:
  // Each chunk's triangles, and where they start; the first drawn face.
  void CountTriangles(ViewerMesh& mesh) {
    const std::size_t chunks = (std::size_t(faceCount) + kChunk - 1) / kChunk;
    chunkStart.assign(chunks + 1, 0);
    std::vector<std::int32_t> firstDrawn(chunks, -1);
    std::vector<std::int64_t> drawn(chunks, 0);
    ForChunks(std::size_t(faceCount), threads, [&](std::size_t c, std::size_t from, std::size_t to) {
      // Counted in locals: the chunks' counts share cache lines.
      std::uint64_t triangles = 0;
      std::int64_t faces = 0;
      std::int32_t first = -1;
      for (std::size_t f = from; f < to; ++f) {
        const pFace* face = object.faces[std::int32_t(f)];
        if (!face || !Drawn(*face)) continue;
        if (first < 0) first = std::int32_t(f);
        ++faces;
        triangles += std::uint64_t(face->count - 2);
      }
      firstDrawn[c] = first;
      drawn[c] = faces;
      chunkStart[c + 1] = triangles;
    });
    bool found = false;
    for (std::size_t c = 0; c < chunks; ++c) {
      chunkStart[c + 1] += chunkStart[c];
      mesh.drawnFaces += drawn[c];
      if (!found && firstDrawn[c] >= 0) {
        mesh.material = object.faces[firstDrawn[c]]->material;
        found = true;
      }
    }
    // Corners are numbered in 32 bits, and so are render vertices, up to
    // one per corner beyond the vertices.
    const std::uint64_t corners = 3 * chunkStart[chunks];
    if (corners + std::uint64_t(vertexCount) > UINT32_MAX) throw std::bad_alloc();
    mesh.triangles.resize(corners);
    if (faceColours) mesh.triangleColours.resize(corners);
  }

  // The triangles, and each corner's packed normal when `cornerNormals` is set.
  void WriteTriangles(ViewerMesh& mesh, const CornerNormals* corners, std::uint32_t* cornerNormals) {
    ForChunks(std::size_t(faceCount), threads, [&](std::size_t c, std::size_t from, std::size_t to) {
      std::uint32_t* out = mesh.triangles.data() + 3 * chunkStart[c];
      std::uint32_t* normalOut = cornerNormals ? cornerNormals + 3 * chunkStart[c] : nullptr;
      std::uint8_t* colourOut = faceColours ? mesh.triangleColours.data() + 3 * chunkStart[c] : nullptr;
      PolygonTriangles split;
      for (std::size_t fi = from; fi < to; ++fi) {
        const std::int32_t f = std::int32_t(fi);
        const pFace* face = object.faces[f];
        if (!face || !Drawn(*face)) continue;
        const std::int32_t* index = face->Indices();
        const std::int32_t count = face->count;
        // A polygon lit with one normal has it at every corner.
        std::uint32_t own = CornerNormals::kNoNormal;
        const bool blended = count <= kBlendedCorners;
        Vec3 normal;
        if (count > 3) {
          normal = AreaNormal(count, CornersOf(*face));
          if (!Normalise(normal)) normal = Vec3();
          if (!blended) own = CornerNormals::Pack(normal);
        }
        auto corner = [&](std::int32_t k) {
          *out++ = std::uint32_t(index[k]);
          if (normalOut)
            *normalOut++ = blended ? (corners ? corners->Packed(f, k) : CornerNormals::kNoNormal) : own;
        };
        auto triangle = [&](std::int32_t a, std::int32_t b, std::int32_t d) {
          if (colourOut) {
            const pColour& colour = faceColours[f];
            *colourOut++ = ColourByte(colour.red);
            *colourOut++ = ColourByte(colour.green);
            *colourOut++ = ColourByte(colour.blue);
          }
          corner(a);
          corner(b);
          corner(d);
        };
        if (count == 3) {
          triangle(0, 1, 2);
        } else if (count > kEarClipCorners) {
          for (std::int32_t k = 1; k + 1 < count; ++k) triangle(0, k, k + 1);
        } else {
          SplitPolygon(count, normal, CornersOf(*face), split);
          for (std::int32_t t = 0; t < split.count; ++t)
            triangle(split.corners[3 * t], split.corners[3 * t + 1], split.corners[3 * t + 2]);
        }
      }
    });
  }

  void FileNormals(ViewerMesh& mesh) {
    mesh.normals.resize(std::size_t(vertexCount));
    const pVector3* normals = object.normals->GetItems();
    ForChunks(std::size_t(vertexCount), threads, [&](std::size_t, std::size_t from, std::size_t to) {
      for (std::size_t v = from; v < to; ++v) {
        Vec3 n(normals[v].x, normals[v].y, normals[v].z);
        mesh.normals[v] = Normalise(n) ? CornerNormals::Pack(n) : CornerNormals::kNoNormal;
      }
    });
  }

  // Each vertex takes its lowest corner's normal; each further normal at it
  // becomes an extra render vertex, numbered in the order of the first
  // corner that has it.
  void SplitNormals(ViewerMesh& mesh, const std::vector<std::uint32_t>& cornerNormals) {
    const std::vector<std::uint32_t>& triangles = mesh.triangles;
    const std::size_t corners = triangles.size();
    std::vector<std::uint32_t> lowest(std::size_t(vertexCount), kUnused);
    ForChunks(corners, threads, [&](std::size_t, std::size_t from, std::size_t to) {
      for (std::size_t c = from; c < to; ++c) {
        std::uint32_t* slot = &lowest[triangles[c]];
        std::uint32_t seen = __atomic_load_n(slot, __ATOMIC_RELAXED);
        while (std::uint32_t(c) < seen && !__atomic_compare_exchange_n(slot, &seen, std::uint32_t(c), true,
                                                                       __ATOMIC_RELAXED, __ATOMIC_RELAXED)) {
        }
      }
    });
    mesh.normals.resize(std::size_t(vertexCount));
    ForChunks(std::size_t(vertexCount), threads, [&](std::size_t, std::size_t from, std::size_t to) {
      for (std::size_t v = from; v < to; ++v)
        mesh.normals[v] = lowest[v] == kUnused ? CornerNormals::kNoNormal : cornerNormals[lowest[v]];
    });
    const std::size_t chunks = (corners + kChunk - 1) / kChunk;
    std::vector<std::vector<std::uint32_t>> odd(chunks);
    ForChunks(corners, threads, [&](std::size_t chunk, std::size_t from, std::size_t to) {
      for (std::size_t c = from; c < to; ++c)
        if (cornerNormals[c] != mesh.normals[triangles[c]]) odd[chunk].push_back(std::uint32_t(c));
    });

    // A vertex's extras are a short chain, as a vertex has few normals (up
    // to CornerNormals::kMaxGroups and its large polygons'); past kChain
    // links the rest are found by hash, so no vertex costs more than a few
    // steps per corner.
    constexpr int kChain = 16;
    std::vector<std::uint32_t> head, next;
    std::unordered_map<std::uint64_t, std::uint32_t> many;
    for (const std::vector<std::uint32_t>& list : odd) {
      if (!list.empty() && head.empty()) head.assign(std::size_t(vertexCount), kUnused);
      for (const std::uint32_t c : list) {
        const std::uint32_t v = triangles[c], normal = cornerNormals[c];
        std::uint32_t extra = kUnused, last = kUnused;  // the last link walked
        int links = 0;
        for (std::uint32_t at = head[v]; at != kUnused && links < kChain; last = at, at = next[at], ++links)
          if (mesh.normals[std::size_t(vertexCount) + at] == normal) {
            extra = at;
            break;
          }
        const std::uint64_t key = std::uint64_t(v) << 32 | normal;
        if (extra == kUnused && links == kChain) {
          if (auto found = many.find(key); found != many.end()) extra = found->second;
        }
        if (extra == kUnused) {
          extra = std::uint32_t(mesh.extraVertices.size());
          mesh.extraVertices.push_back(v);
          mesh.normals.push_back(normal);
          next.push_back(kUnused);
          if (links == kChain)
            many.emplace(key, extra);
          else
            (last == kUnused ? head[v] : next[last]) = extra;
        }
        mesh.remap.push_back(c);
        mesh.remap.push_back(std::uint32_t(vertexCount) + extra);
      }
    }
  }

  const pObject& object;
  const ViewerFit fit;
  const unsigned threads;
  const pPoint3* points;
  const std::int32_t vertexCount, faceCount;
  const pColour* faceColours;
  std::vector<std::uint64_t> chunkStart;  // per chunk of faces and one more: its first triangle
};

}  // namespace

ViewerMesh MakeViewerMesh(const pObject& object, const ViewerFit& fit, unsigned threads, const pPoint3* points,
                          const pColour* faceColours) {
  return MeshBuilder(object, fit, threads, points, faceColours).Build();
}
