// Parser framework - a thread that reads a file into a buffer of its size while another thread works on what has arrived.
#include "KAVfileReadAhead.h"

#include <algorithm>
#include <cerrno>
#include <utility>

namespace {
// One read takes at most this many bytes, so that the bytes come in steps
// the other thread can start on.
constexpr std::size_t kSlice = std::size_t(1) << 20;
}  // namespace

KAVfileReadAhead::KAVfileReadAhead(std::function<long(void*, std::size_t)> reader, unsigned char* into,
                                   std::size_t held, std::size_t bytes)
    : read(std::move(reader)), buffer(into), capacity(bytes), outcome{held, false, 0, 0} {
  thread = std::thread([this] { Run(); });
}

KAVfileReadAhead::~KAVfileReadAhead() {
  if (thread.joinable()) thread.join();
}

void KAVfileReadAhead::Run() {
  std::size_t held;
  {
    std::lock_guard<std::mutex> hold(lock);
    held = outcome.held;
  }
  bool ended = false;
  long failed = 0;
  int error = 0;
  // The reads fault the buffer's pages in themselves: they run well ahead
  // of the decoding that follows them, and a thread more that mapped the
  // pages would only compete with it.
  while (held < capacity) {
    const long got = read(buffer + held, std::min(kSlice, capacity - held));
    if (got < 0) {
      failed = got;
      error = got == -1 ? errno : 0;
      break;
    }
    if (got == 0) {
      ended = true;
      break;
    }
    held += std::size_t(got);
    {
      std::lock_guard<std::mutex> hold(lock);
      outcome.held = held;
    }
    moved.notify_all();
  }
  {
    std::lock_guard<std::mutex> hold(lock);
    outcome = Outcome{held, ended, failed, error};
    stopped = true;
  }
  moved.notify_all();
}

std::size_t KAVfileReadAhead::WaitBeyond(std::size_t bytes, bool& done) {
  std::unique_lock<std::mutex> hold(lock);
  moved.wait(hold, [&] { return stopped || outcome.held > bytes; });
  done = stopped;
  return outcome.held;
}

KAVfileReadAhead::Outcome KAVfileReadAhead::Finish() {
  std::unique_lock<std::mutex> hold(lock);
  moved.wait(hold, [&] { return stopped; });
  return outcome;
}
