// Body reader - the body's budget: what a declared count may make the readers store and visit.
#pragma once

#include <cstdint>

#include "KAVbinBufferedInput.h"

// Lists up to this long are read in full without measuring the input behind
// them (a read that runs out finds the end of the input), and every face
// reader gathers their indices on the stack; longer lists are measured.
constexpr std::int32_t kShortList = 64;

// The rule that keeps a body's work linear in its input, whatever the header
// declares: every instance, list item and property step a reader visits
// either consumes input of its own or is taken from the body's allowance of
// one unit per byte of the data section. Counts are trusted only as far as
// the input left can back them.
class BodyBudget {
public:
  // `input` (null: none) must outlive the budget; its bytes left are measured
  // at each call. Until Start the allowance is empty.
  explicit BodyBudget(const KAVbinBufferedInput* input) : input(input) {}

  // Starts a body at the input's current position: the bytes left become the
  // allowance and the visit count restarts. `ascii`: values are words, each
  // of which consumes two bytes at least (the word and the whitespace behind
  // it); otherwise binary widths.
  void Start(bool ascii);

  // The instances of an element that a reader makes room for and reads.
  struct Instances {
    std::int32_t room;    // storage to size: never more than the input can back
    std::int32_t toRead;  // instances to read; the reads stop early only where the input ends
  };
  // For `count` instances that consume at least `bytes` bytes each and take
  // `steps` steps each. Instances that consume input are read up to the
  // count, and room is made for those the input left can hold. Instances
  // that consume none are taken from the allowance, max(steps, 1) units
  // each; room and reads are then the same. A negative count is 0.
  Instances ForElement(std::int32_t count, std::int64_t bytes, std::int32_t steps);

  // How many of `count` instances of at least `bytes` bytes each the input
  // left can hold in full; instances of 0 bytes are capped at one per byte
  // left. A negative count is 0.
  std::int32_t InstancesThatFit(std::int32_t count, std::int64_t bytes) const;
  // Takes up to `count` items that consume no input from the allowance: at
  // most one per byte left, and all of them together at most one per byte of
  // the data section, so that no number of elements or lists can make the
  // work grow faster than the input. An item of `weight` steps costs that
  // many units. Returns how many were taken.
  std::int32_t TakeEmptyItems(std::int32_t count, std::int32_t weight = 1);
  // How many of a list's `count` items of the type to read: all of a short
  // list, else enough for every item the input left can hold and, when it
  // cannot hold them all, one more, whose read finds the end of the input.
  // Items that consume no input are taken from the allowance. A negative
  // count is 0.
  std::int32_t ItemsToRead(std::int32_t count, std::int32_t type);
  // The fewest bytes one value of the type consumes: 2 for an ASCII word,
  // its ReadWidth in binary (0 for a type that reads nothing).
  std::int64_t ValueBytes(std::int32_t type) const;

  // The work done since Start, in visits: each property record an element's
  // plan looks at, each step an instance takes, each list item read or
  // passed over one by one, and each line a reader prints for a property.
  void Visit(std::uint64_t visitsMade) { visits += visitsMade; }
  std::uint64_t Visits() const { return visits; }

private:
  std::uint64_t BytesLeft() const { return input ? input->BytesLeft() : 0; }

  const KAVbinBufferedInput* input;
  bool ascii = false;
  std::uint64_t emptyItemsLeft = 0;  // what TakeEmptyItems may still give in this body
  std::uint64_t visits = 0;
};
