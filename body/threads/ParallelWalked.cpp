// Body reader - long runs of binary vertices and faces with lists decoded on several threads, their bounds
// found by a scan of the counts.
#include "plan/ElementPlan.h"
#include "elements/VertexArrays.h"
#include "inplace/WalkInstance.h"
#include "threads/WalkedRun.h"
#include "pFaceList.h"
#include "reader/ParserPly.h"
#include "plan/ColumnFill.h"

using walked::Walk;

namespace {

// A walked run costs a scan of its own and a second read of its bytes: on
// fewer than four processors that takes about what the threads save, so
// there the walks read alone unless a thread count is set (`asked`).
constexpr unsigned kWalkedLeastProcessors = 4;

// Whether a run of `instances` is worth cutting: the in-place readers are on
// and the processors and the input left give two pieces at least.
bool WalkedRunPays(bool inPlace, std::int32_t instances, unsigned asked, const RunShape& shape,
                   std::uint64_t bytesLeft) {
  return inPlace && instances > 0 && (asked != 0 || shape.threads >= kWalkedLeastProcessors) &&
         RunThreads(shape, bytesLeft) != 0;
}

}  // namespace

std::int32_t ParserPly::ReadParallelWalkedVertices(const VertexPlan& plan, VertexArrays& arrays,
                                                   std::int32_t instances) {
  const RunShape shape{DecodeThreadCount(), decodePieceMinimum};
  if (!WalkedRunPays(inPlaceInput != nullptr, instances, decodeThreads, shape, BytesLeft())) return 0;
  // Lists of the document's are added one instance after the other.
  ColumnFill* const fill = columnFill;
  if (fill && !fill->OnThreads()) return 0;
  const bool swap = input->SwapsBytes();
  WalkedRun run(*input, shape, input->Position(), instances);
  const walked::WalkSkeleton skeleton(plan);
  const bool found = run.Scan([&](const char* data, std::size_t available) {
    std::size_t used = 0;
    std::int32_t n = 0;
    const Walk walk = skeleton.Measure(data, available, swap, used, n);
    return WalkedInstance{walk, used, 0};
  });
  // Arrays that cannot take the run without growing are left to the walk.
  if (!found || !arrays.HasRoom(std::size_t(run.Instances()))) return 0;

  const WalkedRun::Taken taken =
      run.DecodePieces([&](const char* data, std::size_t available, std::int64_t index, std::uint64_t,
                           std::uint64_t, std::uint64_t&) {
        VertexRecord vertex;
        std::size_t used = 0;
        const Walk walk = walked::WalkVertex(plan, data, available, swap, used, vertex);
        if (walk == Walk::Whole) {
          arrays.Place(std::size_t(index), vertex);
          if (fill) fill->Binary(fill->base + std::size_t(index), data);
        }
        return WalkedInstance{walk, used, 0};
      });
  arrays.Commit(std::int32_t(taken.instances));
  input->SkipBytes(taken.bytes);
  return std::int32_t(taken.instances);
}

std::int32_t ParserPly::ReadParallelWalkedFaces(const FacePlan& plan, pFaceList& faces,
                                                std::int32_t instances, std::uint64_t& indicesRead) {
  const RunShape shape{DecodeThreadCount(), decodePieceMinimum};
  if (!WalkedRunPays(inPlaceInput != nullptr, instances, decodeThreads, shape, BytesLeft())) return 0;
  ColumnFill* const fill = columnFill;
  if (fill && !fill->OnThreads()) return 0;
  const bool swap = input->SwapsBytes();
  WalkedRun run(*input, shape, input->Position(), instances);
  // Each instance of the run makes one face, in the list's slot of its
  // index: one that makes none ends the run.
  const walked::WalkSkeleton skeleton(plan);
  const bool found = run.Scan([&](const char* data, std::size_t available) {
    std::size_t used = 0;
    std::int32_t n = -1;
    Walk walk = skeleton.Measure(data, available, swap, used, n);
    if (walk == Walk::Whole && n < 0) walk = Walk::Long;
    return WalkedInstance{walk, used, walk == Walk::Whole ? pFaceStore::FaceBytes(n) : 0};
  });
  pFaceList::FaceRun room;
  if (!found || !faces.ReserveRunBytes(std::int32_t(run.Instances()), std::size_t(run.Room()), room))
    return 0;

  const WalkedRun::Taken taken =
      run.DecodePieces([&](const char* data, std::size_t available, std::int64_t index, std::uint64_t roomAt,
                           std::uint64_t roomLeft, std::uint64_t& indices) {
        std::int32_t items[kShortList];
        std::int32_t n = -1;
        std::uint64_t read = 0;
        std::size_t used = 0;
        const Walk walk = walked::WalkFace(plan, data, available, swap, used, n, read, items);
        if (walk != Walk::Whole) return WalkedInstance{walk, used, 0};
        // A face other than the scan found is not written.
        const std::size_t bytes = n >= 0 ? pFaceStore::FaceBytes(n) : 0;
        if (n < 0 || bytes > roomLeft) return WalkedInstance{Walk::Long, used, 0};
        pFaceList::PlaceFaceAt(room, std::int32_t(index), std::size_t(roomAt), material, n, items);
        if (fill) fill->Binary(fill->base + std::size_t(index), data);
        indices += read;
        return WalkedInstance{Walk::Whole, used, bytes};
      });
  faces.AddRun(room, std::int32_t(taken.instances), std::size_t(taken.room));
  input->SkipBytes(taken.bytes);
  indicesRead += taken.sum;
  return std::int32_t(taken.instances);
}
