// Parser framework - the bytes of an input that arrives as a stream, kept whole as they come in.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

// Holds every byte a stream has delivered, so that a reader can go back to
// any of them (a rewind, a read ahead on another thread) although the stream
// itself cannot be repositioned. One thread fills it (Room, Commit, Finish);
// any number read it.
//
// Storage grows with the bytes received. A stream whose length is declared
// up front (Expect) is kept in one block of that length that never moves, and
// readers see each byte as soon as it is committed; any other stream is kept
// in a block that moves as it grows, and readers see its bytes once it has
// finished. Either way a pointer a reader was given stays valid as long as
// the store lives.
class KAVstreamStore {
public:
  KAVstreamStore() = default;
  ~KAVstreamStore();
  KAVstreamStore(const KAVstreamStore&) = delete;
  KAVstreamStore& operator=(const KAVstreamStore&) = delete;

  // What a reader may see: the first `size` bytes at `data`, and whether
  // the stream has finished, so that no more will come.
  struct View {
    const char* data;
    std::uint64_t size;
    bool finished;
  };

  // Filling, by one thread.
  // Declares that the stream holds `bytes` bytes, before any is committed:
  // they are kept in one block of that length, mapped but taken from the
  // system only as it is written. False, and the store grows as for an
  // undeclared stream, when the block cannot be mapped.
  bool Expect(std::uint64_t bytes);
  // Maps the block of a stream about to declare `bytes` bytes, before it
  // does, for the filling thread to write ahead into: readers see nothing
  // of it until Expect declares that length, which then keeps the block and
  // what was written in it. Null when it cannot be mapped. A block prepared
  // for another length stays unused until Unprepare, or the store's end,
  // unmaps it; so does a later Prepare.
  char* Prepare(std::uint64_t bytes);
  void Unprepare();
  // Room for at least `least` and up to `most` more bytes behind those
  // committed, in `got`; null when the memory cannot be had, or when a
  // declared stream has no room left.
  char* Room(std::size_t least, std::size_t most, std::size_t& got);
  // The next `n` bytes of the room are the stream's.
  void Commit(std::size_t n);
  // The stream ended. `error`: an errno value when reading it failed
  // (ENOMEM when its bytes could not be kept), else 0. `damage`: why a
  // readable stream ended before its proper end (a compressed stream cut
  // short or corrupt), in a phrase; empty when it ended properly. Only the
  // first call counts.
  void Finish(int error, std::string damage);
  // Whether readers have gone: the filling thread stops.
  bool Cancelled() const;

  // Reading, from any thread.
  // Waits until at least `bytes` bytes can be seen or the stream has
  // finished, and gives what can be seen.
  View WaitFor(std::uint64_t bytes) const;
  // Waits for the end of the stream and gives its length.
  std::uint64_t FinalSize() const { return WaitFor(UINT64_MAX).size; }
  // The declared length, 0 when none was declared.
  std::uint64_t Expected() const;
  // After Finish: its error and damage.
  int Error() const;
  std::string Damage() const;
  // Readers are done: a filling thread waiting in Room or between reads
  // learns it through Cancelled.
  void Cancel();

private:
  mutable std::mutex lock;
  mutable std::condition_variable changed;
  char* block = nullptr;
  char* prepared = nullptr;  // a block mapped by Prepare and not yet declared
  std::size_t preparedSize = 0;
  std::size_t capacity = 0;
  std::uint64_t committed = 0;
  std::uint64_t expected = 0;  // a declared length, kept in a mapped block
  mutable std::uint64_t wanted = UINT64_MAX;  // the fewest bytes a waiting reader waits for
  bool finished = false;
  bool cancelled = false;
  int error = 0;
  std::string damage;
};
