// Body reader - binary vertex and face instances with lists, walked where they lie in the input's window.
#include <new>

#include "plan/ElementPlan.h"
#include "elements/VertexArrays.h"
#include "inplace/WalkInstance.h"
#include "pFaceList.h"
#include "reader/ParserPly.h"
#include "plan/ColumnFill.h"

using walked::Walk;

std::int32_t ParserPly::ReadWalkedVertices(const VertexPlan& plan, VertexArrays& arrays,
                                           std::int32_t instances) {
  if (!inPlaceInput || format == TOKEN_ASCII || plan.fixedWidth > 0 || !walked::Walkable(plan)) return 0;
  // A long run is decoded on several threads first; the walk goes on where
  // it stops.
  std::int32_t done = ReadParallelWalkedVertices(plan, arrays, instances);
  const bool swap = input->SwapsBytes();
  std::size_t wanted = 1;
  while (done < instances && input->Want(wanted)) {
    const char* data = input->Data();
    const char* const end = data + input->Available();
    // The document's values of the instances walked in this window go to
    // its columns while the window still holds them.
    const std::size_t first = std::size_t(done);
    const char* const start = data;
    for (; done < instances; ++done) {
      VertexRecord vertex;
      std::size_t used = 0;
      if (walked::WalkVertex(plan, data, std::size_t(end - data), swap, used, vertex) != Walk::Whole) {
        wanted = used;
        break;
      }
      arrays.Add(vertex);
      data += used;
    }
    input->Advance(std::size_t(data - input->Data()));
    ColumnsTookRun(first, done, start);
  }
  return done;
}

std::int32_t ParserPly::ReadWalkedFaces(const FacePlan& plan, pFaceList& faces, std::int32_t instances,
                                        std::uint64_t& indicesRead) {
  if (!inPlaceInput || format == TOKEN_ASCII || plan.framed || !walked::Walkable(plan)) return 0;
  std::int32_t done = ReadParallelWalkedFaces(plan, faces, instances, indicesRead);
  const bool swap = input->SwapsBytes();
  std::int32_t indices[kShortList];
  std::size_t wanted = 1;
  while (done < instances && input->Want(wanted)) {
    const char* data = input->Data();
    const char* const end = data + input->Available();
    // The document's values of the instances walked in this window go to
    // its columns while the window still holds them.
    const std::size_t first = std::size_t(done);
    const char* const start = data;
    for (; done < instances; ++done) {
      std::int32_t n = -1;
      std::uint64_t read = 0;
      std::size_t used = 0;
      const Walk walk = walked::WalkFace(plan, data, std::size_t(end - data), swap, used, n, read, indices);
      if (walk == Walk::Long) {
        input->Advance(std::size_t(data - input->Data()));
        ColumnsTookRun(first, done, start);
        return done;
      }
      if (walk == Walk::Short) {
        wanted = used;
        break;
      }
      indicesRead += read;
      // A negative count makes no face.
      if (n >= 0) {
        pFace* face = faces.NewFace(material, n, indices);
        if (!face || !faces.AddItem(face)) throw std::bad_alloc();
      }
      data += used;
    }
    input->Advance(std::size_t(data - input->Data()));
    ColumnsTookRun(first, done, start);
  }
  return done;
}
