// Parser framework - a thread that has the system map a block's pages a little ahead of the thread writing
// it.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

// Takes the page faults of a block being written front to back onto a
// thread of its own: it asks the system to map the pages ahead of the
// writer, never more than `ahead` bytes (kAhead unless told) beyond what
// the writer has reached, so that the memory taken still follows the bytes
// written. Where the system cannot do so, the writer faults its pages in
// itself, as before.
class KAVpagePrefaulter {
public:
  static constexpr std::size_t kAhead = std::size_t(32) << 20;

  // The block [block, block + length), which must outlive the prefaulter;
  // its pages are mapped up to `ahead` bytes beyond the writer.
  KAVpagePrefaulter(char* block, std::size_t length, std::size_t ahead = kAhead);
  ~KAVpagePrefaulter();
  KAVpagePrefaulter(const KAVpagePrefaulter&) = delete;
  KAVpagePrefaulter& operator=(const KAVpagePrefaulter&) = delete;

  // The writer has written the first `bytes` bytes.
  void Reached(std::size_t bytes);

private:
  void Run();

  char* block;
  std::size_t length;
  std::size_t ahead;
  std::mutex lock;
  std::condition_variable moved;
  std::size_t reached = 0;
  std::size_t awaited = SIZE_MAX;  // the reach the thread waits for
  bool stopping = false;
  std::thread thread;
};
