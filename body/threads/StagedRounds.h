// Body reader - the document's columns of a binary run decoded on several threads: scalars in place, lists
// staged per piece and added in order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "plan/ColumnFill.h"
#include "plan/ColumnStage.h"
#include "threads/ParallelRun.h"

// Scalars are filled on the threads, each instance by its index; lists grow
// one instance after the other, so each piece stages its instances' items
// and the calling thread adds the agreed ones in order. Runs that stage are
// read in rounds of at most `bytes` of input, so that the stages hold about
// a round's lists.
struct StagedRounds {
  ColumnFill* const fill;
  const bool staged;
  const std::uint64_t bytes;        // a round's input at most
  std::vector<ColumnStage> stages;  // per piece of the round

  StagedRounds(ColumnFill* columns, const RunShape& shape)
      : fill(columns), staged(columns && columns->Lists()),
        bytes(staged ? StagedRoundBytes(shape) : UINT64_MAX) {}

  // A stage for each of `pieces` pieces, emptied, with room for the lists of
  // piece p's `instancesOf(p)` instances in `bytesOf(p)` bytes of input;
  // false when the heap cannot supply them (the run is then left to the
  // ordinary reads).
  template <typename InstancesOf, typename BytesOf>
  bool Fit(std::size_t pieces, InstancesOf instancesOf, BytesOf bytesOf) {
    if (!staged) return true;
    try {
      if (stages.size() < pieces) stages.resize(pieces);
      for (std::size_t p = 0; p < pieces; ++p)
        fill->FitStage(stages[p], std::size_t(instancesOf(p)), std::size_t(bytesOf(p)));
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  }
  // On a thread: the columns' values of the whole binary instance at
  // `data`, of index `at` in the element, in piece `piece`; false when its
  // stage cannot grow, which ends what the piece takes.
  bool Fill(std::size_t piece, std::size_t at, const char* data) {
    if (!fill) return true;
    if (!staged) {
      fill->Binary(at, data);
      return true;
    }
    try {
      fill->BinaryInstance(at, data, stages[piece]);
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  }
  // On the calling thread, once the round is decoded: the lists of the
  // `takenOf(p)` leading instances taken of each piece, in order, up to the
  // first piece of which none was taken. Throws std::bad_alloc when a column
  // cannot take them: the file then fails as out of memory.
  template <typename TakenOf>
  void Take(std::size_t pieces, TakenOf takenOf) const {
    if (!staged) return;
    for (std::size_t p = 0; p < pieces && takenOf(p) > 0; ++p)
      fill->TakeStage(stages[p], std::size_t(takenOf(p)));
  }
};
