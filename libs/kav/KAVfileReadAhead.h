// Parser framework - a thread that reads a file into a buffer of its size while another thread works on what has arrived.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>

// Reads a file to its end into one buffer on a thread of its own, a slice
// at a time, and tells how far it has come, so that the thread that made
// it can decode the first bytes while the rest are still read.
class KAVfileReadAhead {
public:
  // Reads through `read`, which takes a buffer and a length and returns as
  // KAVinputFeeder's ReadSome does (the bytes read; 0 at the end; -1 with
  // errno on a failure; -2 once stopped), into [buffer + held,
  // buffer + capacity), until the end, a failure or a full buffer. The
  // buffer must outlive the object. Throws std::system_error when no thread
  // can be started.
  KAVfileReadAhead(std::function<long(void*, std::size_t)> read, unsigned char* buffer, std::size_t held,
                   std::size_t capacity);
  // Waits for the reads to stop.
  ~KAVfileReadAhead();
  KAVfileReadAhead(const KAVfileReadAhead&) = delete;
  KAVfileReadAhead& operator=(const KAVfileReadAhead&) = delete;

  // How the reads stopped: the bytes held, whether the file ended, and the
  // failure: 0, or -1 with `error` its errno, or -2 for a read that was
  // stopped.
  struct Outcome {
    std::size_t held;
    bool ended;
    long failure;
    int error;
  };
  // Waits until more than `bytes` bytes are held or the reads have
  // stopped, and gives the bytes held; `stopped` tells which. The bytes
  // below the count given stay as they are.
  std::size_t WaitBeyond(std::size_t bytes, bool& stopped);
  // Waits for the reads to stop and gives how.
  Outcome Finish();

private:
  void Run();

  std::function<long(void*, std::size_t)> read;
  unsigned char* buffer;
  const std::size_t capacity;
  std::mutex lock;
  std::condition_variable moved;
  Outcome outcome;
  bool stopped = false;
  std::thread thread;
};
