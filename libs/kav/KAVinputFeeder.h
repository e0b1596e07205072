// Parser framework - the thread that reads a streamed or compressed input into its store, decoding it.
#pragma once

#include <cstdint>
#include <thread>

#include "KAVstreamStore.h"

class KAVfileReadAhead;
class KAVpagePrefaulter;
class KAVstreamDecoder;

// Reads an open file descriptor to its end on a thread of its own and keeps
// what it delivers in a KAVstreamStore: the bytes as they are, or, when they
// start as a gzip or zstd stream does, the bytes they decode to. The reader
// of the store works on while the feeder reads and decodes ahead.
class KAVinputFeeder {
public:
  // Takes `fd`, which it closes. `regular`: the descriptor is a regular file
  // of `fileSize` bytes (a compressed one), read from its start; otherwise a
  // pipe, a socket or a device, read from where it stands until it ends.
  // Throws std::system_error when no thread can be started.
  KAVinputFeeder(int fd, bool regular, std::uint64_t fileSize);
  // Stops the thread, also while it waits for a pipe, and closes the file.
  ~KAVinputFeeder();
  KAVinputFeeder(const KAVinputFeeder&) = delete;
  KAVinputFeeder& operator=(const KAVinputFeeder&) = delete;

  const KAVstreamStore& Store() const { return store; }

private:
  void Run();
  // Reads up to n bytes; 0 at the end, -1 with errno on a failure, -2 once
  // the feeder is stopped.
  long ReadSome(void* buffer, std::size_t n);
  // Keeps the bytes as they are; false once the store refused them.
  bool Keep(const unsigned char* bytes, std::size_t n);
  void Plain(const unsigned char* start, std::size_t n);
  // Decodes all of [next, next + left) into the store's declared block of
  // `size` bytes, which the decoder writes in place.
  // `written`: the bytes of the block decoded already, which the readers
  // have not seen yet.
  void DecodeInPlace(KAVstreamDecoder& decoder, const unsigned char* next, std::size_t left,
                     unsigned char* block, std::size_t size, KAVpagePrefaulter& prefaulter,
                     std::size_t written = 0);
  // Decodes the first bytes of a zstd file in place while `reading` reads
  // the rest into `input`, in a block the store prepares for the length
  // the first frame declares, and goes on as DecodeInPlace once the whole
  // file declares that length. True once it has ended the stream; false,
  // with the store as it was, the block given back and the reads left to
  // finish, when the file cannot be decoded so (then it is decoded from its
  // start as before).
  bool DecodeWhileReading(KAVfileReadAhead& reading, const unsigned char* input, const unsigned char* start,
                          std::size_t n);

  int fd;
  int wake;  // an eventfd that tells a wait for the pipe to stop
  bool regular;
  std::uint64_t fileSize;
  KAVstreamStore store;
  std::thread thread;
};
