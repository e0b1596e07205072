// Body reader - long runs of binary vertices and faces with lists decoded on several threads, their bounds
// found by a scan of the counts.
#include <cstdint>

#include "elements/VertexArrays.h"
#include "inplace/WalkInstance.h"
#include "pFaceList.h"
#include "plan/ColumnFill.h"
#include "plan/ElementPlan.h"
#include "reader/ParserPly.h"
#include "threads/StagedRounds.h"
#include "threads/WalkedRun.h"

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

// The stages of a walked run's pieces (see StagedRounds::Fit).
bool Fit(StagedRounds& rounds, const WalkedRun& run) {
  return rounds.Fit(run.Pieces(), [&](std::size_t p) { return run.InstancesOf(p); },
                    [&](std::size_t p) { return run.BytesOf(p); });
}

}  // namespace

std::int32_t ParserPly::ReadParallelWalkedVertices(const VertexPlan& plan, VertexArrays& arrays,
                                                   std::int32_t instances) {
  const RunShape shape{DecodeThreadCount(), decodePieceMinimum};
  if (!WalkedRunPays(inPlaceInput != nullptr, instances, Threads(), shape, BytesLeft())) return 0;
  ColumnFill* const fill = columnFill;
  StagedRounds rounds(fill, shape);
  const bool swap = input->SwapsBytes();
  const walked::WalkSkeleton skeleton(plan);
  std::int32_t done = 0;
  while (done < instances) {
    WalkedRun run(*input, shape, input->Position(), instances - done, rounds.bytes);
    const bool found = run.Scan([&](const char* data, std::size_t available) {
      std::size_t used = 0;
      std::int32_t n = 0;
      const Walk walk = skeleton.Measure(data, available, swap, used, n);
      return WalkedInstance{walk, used, 0};
    });
    // Arrays that cannot take the run without growing are left to the walk.
    if (!found || !arrays.HasRoom(std::size_t(run.Instances())) || !Fit(rounds, run)) break;

    const std::size_t base = fill ? fill->base + std::size_t(done) : 0;
    const WalkedRun::Taken taken =
        run.DecodePieces([&](const char* data, std::size_t available, std::int64_t index, std::uint64_t,
                             std::uint64_t, std::uint64_t&, std::size_t piece) {
          VertexRecord vertex;
          std::size_t used = 0;
          const Walk walk = walked::WalkVertex(plan, data, available, swap, used, vertex);
          if (walk == Walk::Whole) {
            if (!rounds.Fill(piece, base + std::size_t(index), data))
              return WalkedInstance{Walk::Long, used, 0};
            arrays.Place(std::size_t(index), vertex);
          }
          return WalkedInstance{walk, used, 0};
        });
    arrays.Commit(std::int32_t(taken.instances));
    input->SkipBytes(taken.bytes);
    done += std::int32_t(taken.instances);
    instancesOnThreads += taken.instances;
    rounds.Take(run.Pieces(), [&](std::size_t p) { return run.TakenOf(p); });
    if (!rounds.staged || taken.instances < run.Instances()) break;
  }
  return done;
}

std::int32_t ParserPly::ReadParallelWalkedFaces(const FacePlan& plan, pFaceList& faces,
                                                std::int32_t instances, std::uint64_t& indicesRead) {
  const RunShape shape{DecodeThreadCount(), decodePieceMinimum};
  if (!WalkedRunPays(inPlaceInput != nullptr, instances, Threads(), shape, BytesLeft())) return 0;
  ColumnFill* const fill = columnFill;
  StagedRounds rounds(fill, shape);
  const bool swap = input->SwapsBytes();
  const walked::WalkSkeleton skeleton(plan);
  std::int32_t done = 0;
  while (done < instances) {
    WalkedRun run(*input, shape, input->Position(), instances - done, rounds.bytes);
    // Each instance of the run makes one face, in the list's slot of its
    // index: one that makes none ends the run.
    const bool found = run.Scan([&](const char* data, std::size_t available) {
      std::size_t used = 0;
      std::int32_t n = -1;
      Walk walk = skeleton.Measure(data, available, swap, used, n);
      if (walk == Walk::Whole && n < 0) walk = Walk::Long;
      return WalkedInstance{walk, used, walk == Walk::Whole ? pFaceStore::FaceBytes(n) : 0};
    });
    pFaceList::FaceRun room;
    if (!found || !Fit(rounds, run) ||
        !faces.ReserveRunBytes(std::int32_t(run.Instances()), std::size_t(run.Room()), room))
      break;

    const std::size_t base = fill ? fill->base + std::size_t(done) : 0;
    const WalkedRun::Taken taken = run.DecodePieces(
        [&](const char* data, std::size_t available, std::int64_t index, std::uint64_t roomAt,
            std::uint64_t roomLeft, std::uint64_t& indices, std::size_t piece) {
          std::int32_t items[kShortList];
          std::int32_t n = -1;
          std::uint64_t read = 0;
          std::size_t used = 0;
          const Walk walk = walked::WalkFace(plan, data, available, swap, used, n, read, items);
          if (walk != Walk::Whole) return WalkedInstance{walk, used, 0};
          // A face other than the scan found is not written.
          const std::size_t bytes = n >= 0 ? pFaceStore::FaceBytes(n) : 0;
          if (n < 0 || bytes > roomLeft) return WalkedInstance{Walk::Long, used, 0};
          if (!rounds.Fill(piece, base + std::size_t(index), data))
            return WalkedInstance{Walk::Long, used, 0};
          pFaceList::PlaceFaceAt(room, std::int32_t(index), std::size_t(roomAt), material, n, items);
          indices += read;
          return WalkedInstance{Walk::Whole, used, bytes};
        });
    faces.AddRun(room, std::int32_t(taken.instances), std::size_t(taken.room));
    input->SkipBytes(taken.bytes);
    indicesRead += taken.sum;
    done += std::int32_t(taken.instances);
    instancesOnThreads += taken.instances;
    rounds.Take(run.Pieces(), [&](std::size_t p) { return run.TakenOf(p); });
    if (!rounds.staged || taken.instances < run.Instances()) break;
  }
  return done;
}
