// Parser framework - the thread that reads a streamed or compressed input into its store, decoding it.
#include "KAVinputFeeder.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <unistd.h>

#include "HugePages.h"
#include "KAVfileReadAhead.h"
#include "KAVgzipDecoder.h"
#include "KAVgzipWholeDecoder.h"
#include "KAVpagePrefaulter.h"
#include "KAVstreamDecoder.h"

namespace {
// The most one read or one decoding step hands over at a time.
constexpr std::size_t kReadSize = std::size_t(1) << 20;
constexpr std::size_t kDecodeStep = std::size_t(4) << 20;
// Bytes decoded in place are shown to the readers this many at a time: a
// reader waiting for a round of a few MiB starts on it this soon after its
// last byte is decoded. A commit that reaches no waiting reader wakes none.
constexpr std::size_t kShowStep = std::size_t(512) << 10;
// The compressed bytes one decoding step in place takes: about a block's
// worth, since a step that meets damage may keep nothing of what it decoded.
constexpr std::size_t kDecodeSlice = std::size_t(64) << 10;
// No zstd block expands more than this many times over (a run-length block
// of a few bytes stands for 128 KiB): a declared length beyond it is a lie,
// and is not given memory.
constexpr std::uint64_t kMostExpansion = 1u << 15;

struct FreeBytes {
  void operator()(unsigned char* bytes) const { std::free(bytes); }
};
}  // namespace

KAVinputFeeder::KAVinputFeeder(int descriptor, bool isRegular, std::uint64_t size)
    : fd(descriptor), wake(::eventfd(0, EFD_CLOEXEC)), regular(isRegular), fileSize(size) {
  try {
    thread = std::thread([this] {
      // Memory that runs out for the feeder's own work ends the stream as
      // memory that runs out for its bytes does.
      try {
        Run();
      } catch (const std::bad_alloc&) {
        store.Finish(ENOMEM, {});
      }
    });
  } catch (...) {
    if (wake >= 0) ::close(wake);
    ::close(fd);
    throw;
  }
}

KAVinputFeeder::~KAVinputFeeder() {
  store.Cancel();
  if (wake >= 0) {
    const std::uint64_t one = 1;
    if (::write(wake, &one, sizeof one) < 0) {
      // The flag alone stops it at its next read.
    }
  }
  thread.join();
  if (wake >= 0) ::close(wake);
  ::close(fd);
}

long KAVinputFeeder::ReadSome(void* buffer, std::size_t n) {
  for (;;) {
    if (store.Cancelled()) return -2;
    // A pipe may keep the thread waiting as long as its writer likes: the
    // wait ends when it has bytes, has ended, or the feeder is stopped.
    if (!regular) {
      pollfd waits[2] = {{fd, POLLIN, 0}, {wake, POLLIN, 0}};
      const int ready = ::poll(waits, wake >= 0 ? 2 : 1, -1);
      if (ready < 0) {
        if (errno == EINTR) continue;
        return -1;
      }
      if (wake >= 0 && waits[1].revents) return -2;
    }
    const ssize_t got = ::read(fd, buffer, n);
    if (got >= 0) return long(got);
    if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
    return -1;
  }
}

void KAVinputFeeder::Run() {
  unsigned char start[KAVstreamDecoder::kMagicBytes];
  std::size_t n = 0;
  while (n < sizeof start) {
    const long got = ReadSome(start + n, sizeof start - n);
    if (got == 0) break;
    if (got < 0) {
      store.Finish(got == -1 ? errno : ECANCELED, {});
      return;
    }
    n += std::size_t(got);
  }
  std::unique_ptr<KAVstreamDecoder> decoder;
  std::unique_ptr<KAVpagePrefaulter> prefaulter;
  try {
    decoder = KAVstreamDecoder::ForStart(start, n);
  } catch (const std::bad_alloc&) {
    store.Finish(ENOMEM, {});
    return;
  }
  if (!decoder) {
    Plain(start, n);
    return;
  }

  // The compressed bytes are read whole, so that gzip members can be
  // decoded at once, and so that zstd frames can tell how long they are
  // decoded, and the readers see their bytes as they come: a file into a
  // buffer of its size, a pipe into one that grows with what it delivers.
  std::size_t held = 0, capacity = kReadSize;
  std::unique_ptr<unsigned char, FreeBytes> input;
  bool wholeFile = false;
  const bool gzip = std::strcmp(decoder->Name(), "gzip") == 0;
  if (regular && fileSize >= n && fileSize < std::uint64_t(SIZE_MAX)) {
    input.reset(static_cast<unsigned char*>(std::malloc(std::size_t(fileSize) + 1)));
    wholeFile = input != nullptr;
    if (wholeFile) capacity = std::size_t(fileSize) + 1;
  }
  if (!input) input.reset(static_cast<unsigned char*>(std::malloc(capacity)));
  if (!input) {
    store.Finish(ENOMEM, {});
    return;
  }
  std::memcpy(input.get(), start, n);
  held = n;
  bool ended = false;
  auto readMore = [&]() -> bool {
    const long got = ReadSome(input.get() + held, capacity - held);
    if (got < 0) {
      store.Finish(got == -1 ? errno : ECANCELED, {});
      return false;
    }
    if (got == 0) ended = true;
    held += std::size_t(got);
    return true;
  };
  if (!regular) {
    while (!ended) {
      if (held == capacity) {
        unsigned char* larger = capacity <= SIZE_MAX / 2
                                    ? static_cast<unsigned char*>(std::realloc(input.get(), capacity * 2))
                                    : nullptr;
        if (!larger) return store.Finish(ENOMEM, {});
        input.release();
        input.reset(larger);
        capacity *= 2;
      }
      if (!readMore()) return;
    }
    wholeFile = true;
  } else if (wholeFile) {
    // The buffer's pages are mapped ahead of the reads that fill it.
    AdviseHugePages(input.get(), capacity);
    // A zstd file is read on a thread of its own while its first bytes are
    // decoded here.
    std::unique_ptr<KAVfileReadAhead> reading;
    if (!gzip) {
      try {
        reading.reset(new KAVfileReadAhead([this](void* to, std::size_t most) { return ReadSome(to, most); },
                                           input.get(), held, capacity));
      } catch (...) {
        // No memory or no thread for it: the file is read here.
      }
    }
    if (reading) {
      if (DecodeWhileReading(*reading, input.get(), start, n)) return;
      const KAVfileReadAhead::Outcome read = reading->Finish();
      held = read.held;
      ended = read.ended;
      if (read.failure) return store.Finish(read.failure == -1 ? read.error : ECANCELED, {});
    } else {
      KAVpagePrefaulter ahead(reinterpret_cast<char*>(input.get()), capacity);
      while (!ended && held < capacity) {
        if (!readMore()) return;
        ahead.Reached(held);
      }
    }
  }
  if (wholeFile) {
    const std::uint64_t declared = decoder->DeclaredSize(input.get(), held);
    if (declared > 0 && declared / kMostExpansion <= held && store.Expect(declared)) {
      char* block = const_cast<char*>(store.WaitFor(0).data);
      prefaulter.reset(new KAVpagePrefaulter(block, std::size_t(declared)));
      // The whole file at hand and its block mapped: the decoder writes
      // into the block itself.
      unsigned char* whole = reinterpret_cast<unsigned char*>(block);
      if (ended && decoder->WriteInPlace(whole, std::size_t(declared)))
        return DecodeInPlace(*decoder, input.get(), held, whole, std::size_t(declared), *prefaulter);
    }
  }

  const std::string name = decoder->Name();
  const unsigned char* next = input.get();
  std::size_t left = held;
  if (wholeFile && gzip) {
    // What is left after the whole members, if anything, is decoded piece by
    // piece, behind a member.
    const std::size_t done = KAVgzipWholeDecoder::DecodeMembers(next, left, store);
    next += done;
    left -= done;
    if (done > 0) decoder.reset(new KAVgzipDecoder(true));
  }
  std::size_t committed = 0;
  for (;;) {
    std::size_t room = 0;
    char* out = store.Room(1, kDecodeStep, room);
    // A declared stream whose room is full may only end: a byte more is
    // decoded into a spare room, to find whether one comes.
    char spare[1];
    const bool full = !out && store.Expected() && !store.Cancelled();
    if (full) {
      out = spare;
      room = sizeof spare;
    }
    if (!out) return store.Finish(store.Cancelled() ? ECANCELED : ENOMEM, {});
    unsigned char* to = reinterpret_cast<unsigned char*>(out);
    std::size_t toSize = room;
    const KAVstreamDecoder::Step step = decoder->Decode(next, left, to, toSize);
    if (full && toSize < room) return store.Finish(0, name + " data holds more than it declares");
    if (!full) {
      store.Commit(room - toSize);
      committed += room - toSize;
      if (prefaulter) prefaulter->Reached(committed);
    }
    if (step == KAVstreamDecoder::Step::Damaged)
      return store.Finish(0, name + " data damaged: " + decoder->Problem());
    if (step == KAVstreamDecoder::Step::NoMemory) return store.Finish(ENOMEM, {});
    if (store.Cancelled()) return store.Finish(ECANCELED, {});
    if (toSize == 0) continue;  // the room is full: more room
    // The decoder wants more input.
    if (ended) {
      if (left == 0 && decoder->AtEnd()) return store.Finish(0, {});
      return store.Finish(0,
                          left == 0 ? name + " data cut short" : name + " data damaged: bytes after its end");
    }
    std::memmove(input.get(), next, left);
    held = left;
    next = input.get();
    if (!readMore()) return;
    left = held;
  }
}

bool KAVinputFeeder::DecodeWhileReading(KAVfileReadAhead& reading, const unsigned char* input,
                                        const unsigned char* start, std::size_t n) {
  // A zstd frame's header takes 18 bytes at most.
  constexpr std::size_t kLongestHeader = 18;
  bool stopped = false;
  std::size_t held = reading.WaitBeyond(kLongestHeader - 1, stopped);
  if (held < kLongestHeader) return false;
  std::unique_ptr<KAVstreamDecoder> decoder;
  try {
    decoder = KAVstreamDecoder::ForStart(start, n);
  } catch (const std::bad_alloc&) {
    return false;
  }
  const std::uint64_t leading = decoder ? decoder->LeadingSize(input, held) : 0;
  if (leading == 0 || leading / kMostExpansion > fileSize || leading > std::uint64_t(SIZE_MAX / 2)) return false;
  const std::size_t size = std::size_t(leading);
  unsigned char* block = reinterpret_cast<unsigned char*>(store.Prepare(leading));
  if (!block) return false;
  std::unique_ptr<KAVpagePrefaulter> prefaulter;
  // The prefaulter stops before the block is given back.
  auto giveUp = [&] {
    prefaulter.reset();
    store.Unprepare();
    return false;
  };
  try {
    prefaulter.reset(new KAVpagePrefaulter(reinterpret_cast<char*>(block), size));
  } catch (const std::bad_alloc&) {
    return giveUp();
  }
  if (!decoder->WriteInPlace(block, size)) return giveUp();
  const unsigned char* next = input;
  std::size_t taken = 0, written = 0;
  for (;;) {
    if (store.Cancelled()) return giveUp();
    held = reading.WaitBeyond(taken, stopped);
    // Once the whole file is read, it tells whether the block is the
    // stream's.
    if (stopped) break;
    std::size_t given = std::min(held - taken, kDecodeSlice);
    const std::size_t offered = given;
    unsigned char* out = block + written;
    std::size_t room = size - written;
    const std::size_t before = room;
    const KAVstreamDecoder::Step step = decoder->Decode(next, given, out, room);
    taken += offered - given;
    if (before > room) {
      written += before - room;
      prefaulter->Reached(written);
    }
    // Damage, and anything else the file may hold, are met as before, by
    // decoding it from its start.
    if (step != KAVstreamDecoder::Step::Going) return giveUp();
    // Nothing more comes out with bytes at hand: the block is full, and the
    // whole file tells whether that is its end.
    if (offered == given && before == room) break;
  }
  const KAVfileReadAhead::Outcome read = reading.Finish();
  if (read.failure || !read.ended) return giveUp();
  const std::uint64_t declared = decoder->DeclaredSize(input, read.held);
  if (declared != leading || declared / kMostExpansion > read.held || !store.Expect(declared)) return giveUp();
  DecodeInPlace(*decoder, next, read.held - taken, block, size, *prefaulter, written);
  return true;
}

void KAVinputFeeder::DecodeInPlace(KAVstreamDecoder& decoder, const unsigned char* next, std::size_t left,
                                   unsigned char* block, std::size_t size, KAVpagePrefaulter& prefaulter,
                                   std::size_t written) {
  const std::string name = decoder.Name();
  std::size_t shown = 0;
  // The readers are shown the decoded bytes a step at a time, and all of
  // them before the stream ends.
  auto show = [&](bool all) {
    if (written - shown >= kShowStep || (all && written > shown)) {
      store.Commit(written - shown);
      shown = written;
    }
  };
  for (;;) {
    // A slice of the input at a time, so that the readers see the bytes it
    // decodes to as they come.
    std::size_t given = std::min(left, kDecodeSlice);
    const std::size_t offered = given;
    unsigned char* out = block + written;
    std::size_t room = size - written;
    const std::size_t before = room;
    const KAVstreamDecoder::Step step = decoder.Decode(next, given, out, room);
    left -= offered - given;
    const std::size_t produced = before - room;
    if (produced > 0) {
      written += produced;
      prefaulter.Reached(written);
    }
    const bool progress = offered > given || produced > 0;
    show(!progress || step != KAVstreamDecoder::Step::Going);
    if (step == KAVstreamDecoder::Step::Damaged)
      return store.Finish(0, name + " data damaged: " + decoder.Problem());
    if (step == KAVstreamDecoder::Step::NoMemory) return store.Finish(ENOMEM, {});
    if (store.Cancelled()) return store.Finish(ECANCELED, {});
    if (progress) continue;
    // Nothing more comes out.
    if (left == 0) return store.Finish(0, decoder.AtEnd() ? std::string() : name + " data cut short");
    return store.Finish(0, written == size ? name + " data holds more than it declares"
                                           : name + " data damaged: it decodes no further");
  }
}

bool KAVinputFeeder::Keep(const unsigned char* bytes, std::size_t n) {
  while (n > 0) {
    std::size_t room = 0;
    char* out = store.Room(1, n, room);
    if (!out) {
      store.Finish(ENOMEM, {});
      return false;
    }
    std::memcpy(out, bytes, room);
    store.Commit(room);
    bytes += room;
    n -= room;
  }
  return true;
}

void KAVinputFeeder::Plain(const unsigned char* start, std::size_t n) {
  if (!Keep(start, n)) return;
  for (;;) {
    std::size_t room = 0;
    char* out = store.Room(kReadSize / 16, kReadSize, room);
    if (!out) return store.Finish(store.Cancelled() ? ECANCELED : ENOMEM, {});
    const long got = ReadSome(out, room);
    if (got < 0) return store.Finish(got == -1 ? errno : ECANCELED, {});
    if (got == 0) return store.Finish(0, {});
    store.Commit(std::size_t(got));
  }
}
