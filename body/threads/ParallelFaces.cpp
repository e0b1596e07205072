// Body reader - long runs of framed binary faces of one vertex count decoded on several threads into reserved
// room.
#include <algorithm>
#include <cstring>

#include "inplace/FramedIndices.h"
#include "pFaceList.h"
#include "plan/ColumnFill.h"
#include "plan/ElementPlan.h"
#include "reader/ParserPly.h"
#include "threads/ParallelRun.h"
#include "threads/StagedRounds.h"
#include "values/ReadBinaryValue.h"

std::int32_t ParserPly::ReadParallelFaces(const FacePlan& plan, pFaceList& faces, std::int32_t instances,
                                          std::uint64_t& indicesRead) {
  const RunShape shape{DecodeThreadCount(), decodePieceMinimum};
  if (!inPlaceInput || !plan.framed || instances <= 0 || RunThreads(shape, BytesLeft()) == 0) return 0;
  ColumnFill* const fill = columnFill;
  // Lists of the document's own grow one instance after the other: each
  // piece stages its instances' items, and the calling thread adds them in
  // order, a round of the run at a time so that the stages stay small.
  StagedRounds rounds(fill, shape);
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
    const std::int64_t run = std::int64_t(std::min({std::uint64_t(instances - done), BytesLeft() / width,
                                                     std::max<std::uint64_t>(1, rounds.bytes / width)}));
    const unsigned threads = RunThreads(shape, std::uint64_t(run) * width);
    pFaceList::FaceRun room;
    if (threads == 0) break;
    // The pieces DecodeRun cuts the run into, and the instances of each.
    const std::int64_t perPiece = RunPieceLength(shape, threads, width, run);
    const std::size_t pieces = std::size_t((run + perPiece - 1) / perPiece);
    const auto inPiece = [&](std::size_t p, std::int64_t total) {
      return std::max<std::int64_t>(0, std::min(perPiece, total - std::int64_t(p) * perPiece));
    };
    if (!rounds.Fit(pieces, [&](std::size_t p) { return inPiece(p, run); },
                    [&](std::size_t p) { return std::uint64_t(inPiece(p, run)) * width; }) ||
        !faces.ReserveRun(std::int32_t(run), n, room))
      break;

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
      if (!rounds.staged) {
        fill->BinaryRun(base + std::size_t(first), std::size_t(k), start);
        return k;
      }
      const std::size_t piece = std::size_t(first / perPiece);
      for (std::int64_t s = 0; s < k; ++s)
        if (!rounds.Fill(piece, base + std::size_t(first + s), start + std::size_t(s) * width)) return s;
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
    rounds.Take(pieces, [&](std::size_t p) { return inPiece(p, taken); });
    if (taken < run || !rounds.staged) break;
  }
  return done;
}
