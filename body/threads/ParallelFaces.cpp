// Body reader - long runs of framed binary faces of one vertex count decoded on several threads into reserved
// room.
#include <cstring>

#include "plan/ElementPlan.h"
#include "inplace/FramedIndices.h"
#include "threads/ParallelRun.h"
#include "values/ReadBinaryValue.h"
#include "pFaceList.h"
#include "reader/ParserPly.h"
#include "plan/ColumnFill.h"

std::int32_t ParserPly::ReadParallelFaces(const FacePlan& plan, pFaceList& faces, std::int32_t instances,
                                          std::uint64_t& indicesRead) {
  const RunShape shape{DecodeThreadCount(), decodePieceMinimum};
  if (!inPlaceInput || !plan.framed || instances <= 0 || RunThreads(shape, BytesLeft()) == 0) return 0;
  // Lists of the document's are added one instance after the other.
  ColumnFill* const fill = columnFill;
  if (fill && !fill->OnThreads()) return 0;
  // The run guesses that every face has the next one's count, which fixes
  // the width of its instances; the first face of another count ends it.
  if (!input->Want(plan.head)) return 0;
  const bool swap = input->SwapsBytes();
  std::int32_t n = 0;
  binary_value::Decode(plan.count.type, input->Data() + plan.count.offset, swap, n);
  // A negative count makes no face, and a long list is read with its bounds.
  if (n < 0 || n > kShortList) return 0;
  const std::size_t width = plan.head + std::size_t(n) * plan.itemWidth + plan.after;
  // Only instances the input holds in full: the reads above meet its end.
  const std::int64_t run =
      std::int64_t(std::min<std::uint64_t>(std::uint64_t(instances), BytesLeft() / width));
  pFaceList::FaceRun room;
  if (RunThreads(shape, std::uint64_t(run) * width) == 0 || !faces.ReserveRun(std::int32_t(run), n, room))
    return 0;

  const auto decode = [&](const char* data, std::int64_t first, std::int64_t count) -> std::int64_t {
    std::int32_t indices[kShortList];
    for (std::int64_t k = 0; k < count; ++k, data += width) {
      std::int32_t items = 0;
      binary_value::Decode(plan.count.type, data + plan.count.offset, swap, items);
      if (items != n) {
        if (fill) fill->BinaryRun(fill->base + std::size_t(first), std::size_t(k), data - std::size_t(k) * width);
        return k;
      }
      DecodeFramedIndices(plan, data + plan.head, std::size_t(n), swap, indices);
      pFaceList::PlaceFace(room, std::int32_t(first + k), material, n, indices);
    }
    // The document's values of the piece, once its faces are made.
    if (fill) fill->BinaryRun(fill->base + std::size_t(first), std::size_t(count), data - std::size_t(count) * width);
    return count;
  };
  const std::int64_t taken = DecodeRun(*input, shape, input->Position(), width, run, decode);
  faces.AddRun(room, std::int32_t(taken));
  input->SkipBytes(std::uint64_t(taken) * width);
  indicesRead += std::uint64_t(taken) * std::uint64_t(n);
  return std::int32_t(taken);
}
