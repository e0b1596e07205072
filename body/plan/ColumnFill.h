// Body reader - the document columns an element's plan fills, and the one decoding of values into them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "KAVbinBufferedInput.h"
#include "PlyDocument.h"
#include "plan/ColumnStage.h"
#include "plan/ElementPlan.h"
#include "reader/ParserPly.h"

// Gives each step of an element's plan its place in the document: a column
// of its own (the step's `column`), a column that views the scene's storage
// (filled by the scene's reading, shared once the element is read), or
// none (not asked for, or no data). Every reading strategy hands its
// instances here in the form it has them: a whole binary instance where its
// bytes lie, the words of an ASCII instance, or, on the general path, the
// input spans its column steps took. A new kind of property is decoded here
// and nowhere else.
class ColumnFill {
public:
  // `shared(step)`: the scene's reading keeps this step's values as they
  // are in the file, and the reader will share them (ShareScalars or
  // ShareList once the element is read). `room`: instances to make room
  // for, as the scene's storage is sized. Throws std::bad_alloc when a
  // column's room cannot be allocated: the file then fails as out of memory.
  ColumnFill(ParserPly& reader, std::int32_t elementIndex, ElementPlan& plan, std::int32_t room,
             const std::function<bool(const PlanStep&)>& shared);
  ColumnFill(const ColumnFill&) = delete;
  ColumnFill& operator=(const ColumnFill&) = delete;

  // The index in the element of the instance a reader's call starts at;
  // set by the element reader before each call of a reading strategy.
  std::size_t base = 0;

  // Whether any step has a column of its own to fill.
  bool Any() const { return own > 0; }
  // Whether any column of its own is a list. Scalars may be filled from
  // several threads at once, each instance by one; lists grow one instance
  // after the other, so threads decode them into stages (BinaryInstance,
  // AsciiInstance) that TakeStage adds in order.
  bool Lists() const { return ownLists > 0; }

  // The whole binary instance `index` at `data` (the caller walked it: its
  // bytes are all there); returns its length. Readers hand over a run of
  // instances after decoding it, so that their own loops stay as they are.
  std::size_t Binary(std::size_t index, const char* data);
  // `count` whole binary instances of the plan's fixed width from `data`,
  // the first of index `first`: column by column, each a strided copy.
  void FixedRun(std::size_t first, std::size_t count, const char* data);
  // The run of `count` whole binary instances from `data`, the first of index `first`.
  void BinaryRun(std::size_t first, std::size_t count, const char* data) {
    for (std::size_t k = 0; k < count; ++k) data += Binary(first + k, data);
  }
  // The whole binary instance `index` at `data`, as Binary, but its list
  // items go to `stage`, behind the instances it holds, and not to the
  // columns, so that a thread may decode it: the stage then holds this
  // instance too when it is below the room. Returns its length. Throws
  // std::bad_alloc when the stage cannot grow; it then holds what it held
  // before.
  std::size_t BinaryInstance(std::size_t index, const char* data, ColumnStage& stage);
  // The words of one step of ASCII instance `index`, [begin, end), as the
  // word reads take them (a list its count word and that many item words),
  // in text that may be read up to `limit` (at or past `end`), so that a
  // word is decoded where it lies. Readers hand each step with a column of
  // its own over as they walk it.
  void AsciiStepWords(const PlanStep& step, std::size_t index, const char* begin, const char* end,
                      const char* limit) {
    if (index < room) AsciiStep(step, index, begin, end, limit);
  }
  // The words of the whole ASCII instance `index`, [begin, end), the same
  // way; its scalars only when `scalars` (a reader that handed them over
  // as it walked them hands the lists over here). With a `stage` the list
  // items go there, behind the instances it holds, and not to the columns,
  // so that a thread may decode them: the stage then holds this instance
  // too when it is below the room. Throws std::bad_alloc when the stage or a
  // column cannot grow; a stage then holds what it held before.
  void AsciiInstance(std::size_t index, const char* begin, const char* end, const char* limit,
                     ColumnStage* stage = nullptr, bool scalars = true);
  // Empties `stage` and makes room in it for the lists of `instances`
  // binary instances of `bytes` input bytes in all, so that a thread that
  // stages them does not grow it. Throws std::bad_alloc when the room
  // cannot be allocated.
  void FitStage(ColumnStage& stage, std::size_t instances, std::size_t bytes);
  // Appends the first `instances` instances `stage` holds (no more than
  // it holds) to the list columns, in order: on the thread that fills the
  // columns, once the instances before them are in. Throws std::bad_alloc
  // when a column cannot grow: the file then fails as out of memory.
  void TakeStage(const ColumnStage& stage, std::size_t instances);

  // The general path: before an instance, Begin; around each step with a
  // column of its own, the input positions it started and ended at; once
  // the instance is read in full, Took reads those spans back from the
  // input and decodes them as the in-place forms are decoded.
  void Begin() { marks.clear(); }
  void Mark(const PlanStep& step, std::uint64_t start, std::uint64_t end) {
    marks.push_back({&step, start, end});
  }
  void Took(std::size_t index, const KAVbinBufferedInput& input);

  // Decodes the list of step `target` (property `property`) anew into a
  // column of its own, for the first `read` instances of the element, whose
  // data lies in the input's bytes [start, end): for a list the scene was to
  // share but could not (an instance that made no face, an index beyond the
  // scene's range). False when the bytes cannot be read back or walked.
  bool Rewalk(const PlanStep& target, std::int32_t property, std::uint64_t start, std::uint64_t end,
              std::int64_t read, const KAVbinBufferedInput& input);
  // The property's index in its element; -1 when the step is not the element's.
  std::int32_t PropertyOf(const PlanStep& step) const;
  // Marks the property not kept, for `why`, once the element is read.
  void NotKept(std::int32_t property, const char* why) {
    if (!info) return;
    info->properties[std::size_t(property)].kept = false;
    info->properties[std::size_t(property)].notKept = why;
  }
  // Whether the document keeps the property.
  bool Kept(std::int32_t property) const { return info && info->properties[std::size_t(property)].kept; }
  // The column of a property of the element, by its index there.
  ostrel::PlyColumn& Column(std::int32_t property) { return (*columns)[std::size_t(property)]; }
  // Holds the first `read` instances in every column of its own (those
  // shared the reader shares) and records what was read.
  void Finish(std::int64_t read);

private:
  struct Span {
    const PlanStep* step;
    std::uint64_t start, end;
  };
  // Decodes one step's data from `at`, `available` bytes: a scalar's value
  // or a list's count and items; returns the bytes the step takes.
  // `stage`: a list's items go there, not to its column.
  std::size_t BinaryStep(const PlanStep& step, std::size_t index, const char* at, std::size_t available,
                         ColumnStage* stage = nullptr);
  // Runs `decode` for one instance whose lists go to `stage`: the stage then
  // holds one instance more, or, when `decode` throws, what it held before.
  template <typename Decode>
  void Staged(ColumnStage& stage, Decode decode);
  // The room for `items` items of step `step`'s list in `stage`, its count recorded.
  unsigned char* StageItems(ColumnStage& stage, const PlanStep& step, std::size_t items);
  // Decodes one step's words from `p` (up to `end`, in text readable up to
  // `limit`); returns where they end.
  // `stage`: a list's items go there, not to its column; `scalars`: false
  // passes scalars over.
  const char* AsciiStep(const PlanStep& step, std::size_t index, const char* p, const char* end,
                        const char* limit, ColumnStage* stage = nullptr, bool scalars = true);

  const ParserPly::plyElement* element = nullptr;
  ostrel::PlyElementInfo* info;
  std::vector<ostrel::PlyColumn>* columns;
  ElementPlan& plan;
  bool binary;
  bool swap;
  std::size_t room;  // instances the columns have room for: indices at or past it are not filled
  std::int32_t own = 0;
  std::int32_t ownLists = 0;
  // Per property, the slot of a list column of its own in a ColumnStage; -1 for none.
  std::vector<std::int32_t> listSlots;
  std::vector<Span> marks;
  // For instances of a fixed width: each scalar column of its own, its
  // offset in the instance and its values' width.
  struct Fixed {
    ostrel::PlyColumn* column;
    std::size_t offset;
    std::size_t width;
  };
  std::vector<Fixed> fixed;
  std::vector<char> buffer;
};

template <typename Read>
void ParserPly::ColumnStep(const PlanStep& step, Read read) {
  if (!columnFill || step.column < 0) {
    read();
    return;
  }
  const std::uint64_t start = input->Position();
  read();
  columnFill->Mark(step, start, input->Position());
}

inline void ParserPly::ColumnsTook(std::size_t index) {
  if (columnFill) columnFill->Took(index, *input);
}

inline void ParserPly::ColumnsTookRun(std::size_t first, std::int32_t done, const char* start) {
  if (columnFill) columnFill->BinaryRun(columnFill->base + first, std::size_t(done) - first, start);
}

// Makes `fill` the reader's columnFill while it has columns of its own.
class ColumnUse {
public:
  ColumnUse(ColumnFill*& slot, ColumnFill& fill) : slot(slot) { slot = fill.Any() ? &fill : nullptr; }
  ~ColumnUse() { slot = nullptr; }
  ColumnUse(const ColumnUse&) = delete;
  ColumnUse& operator=(const ColumnUse&) = delete;

private:
  ColumnFill*& slot;
};
