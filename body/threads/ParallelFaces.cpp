// Body reader - long runs of framed binary faces of one vertex count decoded on several threads into reserved
// room.
#include <cstring>
#include <new>
#include <vector>

#include "inplace/FramedIndices.h"
#include "pFaceList.h"
#include "plan/ColumnFill.h"
#include "plan/ColumnStage.h"
#include "plan/ElementPlan.h"
#include "reader/ParserPly.h"
#include "threads/ParallelRun.h"
#include "values/ReadBinaryValue.h"

std::int32_t ParserPly::ReadParallelFaces(const FacePlan& plan, pFaceList& faces, std::int32_t instances,
                                          std::uint64_t& indicesRead) {
  const RunShape shape{DecodeThreadCount(), decodePieceMinimum};
  if (!inPlaceInput || !plan.framed || instances <= 0 || RunThreads(shape, BytesLeft()) == 0) return 0;
  ColumnFill* const fill = columnFill;
  // Lists of the document's own grow one instance after the other: each
  // piece stages its instances' items, and the calling thread adds them in
  // order, a round of the run at a time so that the stages stay small.
  const bool staged = fill && fill->Lists();
  std::vector<ColumnStage> stages;
  std::int32_t done = 0;
  while (done < instances) {
    // The run guesses that every face has the next one's count, which fixes
    // the width of its instances; the first face of another count ends it.
    if (!input->Want(plan.head)) break;
    const bool swap = input->SwapsBytes();
    std::int32_t n = 0;
    binary_value::Decode(plan.count.type, input->Data() + plan.count.offset, swap, n);
    // A negative count makes no face, and a long list is read with its bounds.
    if (n < 0 || n > kShortList) break;
    const std::size_t width = plan.head + std::size_t(n) * plan.itemWidth + plan.after;
    // Only instances the input holds in full: the reads above meet its end.
    std::uint64_t most = std::min<std::uint64_t>(std::uint64_t(instances - done), BytesLeft() / width);
    if (staged)
      most = std::min<std::uint64_t>(most, std::max<std::uint64_t>(1, StagedRoundBytes(shape) / width));
    const std::int64_t run = std::int64_t(most);
    const unsigned threads = RunThreads(shape, std::uint64_t(run) * width);
    pFaceList::FaceRun room;
    if (threads == 0) break;
    const std::int64_t perPiece = RunPieceLength(shape, threads, width, run);
    try {
      if (staged) {
        stages.resize(std::size_t((run + perPiece - 1) / perPiece));
        for (ColumnStage& stage : stages)
          fill->FitStage(stage, std::size_t(perPiece), std::size_t(perPiece) * width);
      }
    } catch (const std::bad_alloc&) {
      break;
    }
    if (!faces.ReserveRun(std::int32_t(run), n, room)) break;

    const std::size_t base = fill ? fill->base + std::size_t(done) : 0;
    const auto decode = [&](const char* data, std::int64_t first, std::int64_t count) -> std::int64_t {
      std::int32_t indices[kShortList];
      const char* const start = data;
      std::int64_t k = 0;
      for (; k < count; ++k, data += width) {
        std::int32_t items = 0;
        binary_value::Decode(plan.count.type, data + plan.count.offset, swap, items);
        if (items != n) break;
        DecodeFramedIndices(plan, data + plan.head, std::size_t(n), swap, indices);
        pFaceList::PlaceFace(room, std::int32_t(first + k), material, n, indices);
      }
      // The document's values of the piece, once its faces are made; a
      // stage that cannot grow ends what the piece takes.
      if (!fill) return k;
      if (!staged) {
        fill->BinaryRun(base + std::size_t(first), std::size_t(k), start);
        return k;
      }
      ColumnStage& stage = stages[std::size_t(first / perPiece)];
      const char* at = start;
      for (std::int64_t s = 0; s < k; ++s, at += width) {
        try {
          fill->BinaryInstance(base + std::size_t(first + s), at, stage);
        } catch (const std::bad_alloc&) {
          return s;
        }
      }
      return k;
    };
    const std::int64_t taken = DecodeRun(*input, shape, input->Position(), width, run, decode);
    faces.AddRun(room, std::int32_t(taken));
    input->SkipBytes(std::uint64_t(taken) * width);
    indicesRead += std::uint64_t(taken) * std::uint64_t(n);
    done += std::int32_t(taken);
    instancesOnThreads += taken;
    // The agreed instances' lists, piece by piece in order: a column that
    // cannot take them fails the read.
    if (staged)
      for (std::int64_t p = 0; p * perPiece < taken; ++p)
        fill->TakeStage(stages[std::size_t(p)], std::size_t(std::min(perPiece, taken - p * perPiece)));
    if (taken < run || !staged) break;
  }
  return done;
}
