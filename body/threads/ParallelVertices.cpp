// Body reader - long runs of fixed-width binary vertices decoded on several threads into the arrays' room.
#include "plan/ElementPlan.h"
#include "inplace/FixedVertexLayout.h"
#include "threads/ParallelRun.h"
#include "elements/VertexArrays.h"
#include "reader/ParserPly.h"
#include "plan/ColumnFill.h"

std::int32_t ParserPly::ReadParallelVertices(const VertexPlan& plan, VertexArrays& arrays,
                                             std::int32_t instances) {
  using fixed_vertex::SingleAt;
  const std::size_t width = plan.fixedWidth;
  const RunShape shape{DecodeThreadCount(), decodePieceMinimum};
  if (!inPlaceInput || width == 0 || instances <= 0) return 0;
  // Only instances the input holds in full: the reads above meet its end.
  const std::int64_t run =
      std::int64_t(std::min<std::uint64_t>(std::uint64_t(instances), BytesLeft() / width));
  if (RunThreads(shape, std::uint64_t(run) * width) == 0) return 0;
  const fixed_vertex::FixedLayout layout(plan);
  const std::size_t at = std::size_t(arrays.points.count);
  // Layouts other than the usual ones, with attributes, and arrays that
  // cannot take the run without growing are left to the reads above.
  if ((arrays.attributes && !layout.usual) || !arrays.HasRoom(std::size_t(run))) return 0;

  const bool swap = input->SwapsBytes();
  pPoint3* const points = arrays.points.GetItems() + at;
  const FixedValue* const slots = plan.slots;
  ColumnFill* const fill = columnFill;
  const auto decode = [&](const char* data, std::int64_t first, std::int64_t n) -> std::int64_t {
    // Each thread fills the document's values of its own instances.
    if (fill) fill->FixedRun(fill->base + std::size_t(first), std::size_t(n), data);
    if (arrays.attributes) {
      layout.WriteUsual(data, width, std::size_t(n), swap, arrays, at + std::size_t(first));
      return n;
    }
    pPoint3* point = points + first;
    if (layout.floatPoint) {
      const std::size_t x = slots[0].offset, y = slots[1].offset, z = slots[2].offset;
      for (std::int64_t k = 0; k < n; ++k, data += width, ++point)
        *point = pPoint3(SingleAt(data + x, swap), SingleAt(data + y, swap), SingleAt(data + z, swap));
      return n;
    }
    for (std::int64_t k = 0; k < n; ++k, data += width, ++point) {
      pPoint3 decoded;
      float* const axes[3] = {&decoded.x, &decoded.y, &decoded.z};
      for (int s = 0; s < 3; ++s)
        if (slots[s].present) binary_value::Decode(slots[s].type, data + slots[s].offset, swap, *axes[s]);
      *point = decoded;
    }
    return n;
  };
  const std::int64_t taken = DecodeRun(*input, shape, input->Position(), width, run, decode);
  arrays.Commit(std::int32_t(taken));
  input->SkipBytes(std::uint64_t(taken) * width);
  instancesOnThreads += taken;
  return std::int32_t(taken);
}
