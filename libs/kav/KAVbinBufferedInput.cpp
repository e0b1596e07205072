// Parser framework - byte input from a file or a memory block, with typed reads in either byte order.
#include "KAVbinBufferedInput.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "KAVinputFeeder.h"
#include "KAVstreamDecoder.h"

namespace {
constexpr bool kMachineIsBigEndian = __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__;
}

KAVbinBufferedInput::KAVbinBufferedInput()
    : cur(nullptr), end(nullptr), windowEnd(0), size(0), storage(nullptr), storageSize(0),
      fd(-1), isOpen(false), eof(false), swap(kMachineIsBigEndian), order(KAV_LITTLE_ENDIAN),
      progress(nullptr), access(&KAVfileAccess::System()), ioError(0) {}

KAVbinBufferedInput::~KAVbinBufferedInput() { Close(); }

void KAVbinBufferedInput::Reset() {
  cur = end = storage;
  windowEnd = 0;
  eof = false;
}

void KAVbinBufferedInput::Close() {
  if (fd >= 0) ::close(fd);
  fd = -1;
  // A streamed input's window is the feeder's store.
  if (!feeder) std::free(storage);
  feeder.reset();
  storage = nullptr;
  storageSize = 0;
  size = 0;
  isOpen = false;
  ioError = 0;
  Reset();
}

int KAVbinBufferedInput::Open(const char* path) {
  Close();
  error.clear();
  // O_NONBLOCK: opening a FIFO with no writer would otherwise wait for one
  // here; its feeder waits for the writer's bytes instead, and can be stopped.
  int file = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (file < 0) {
    int code = errno;
    error = std::strerror(code);
    return code;
  }
  return OpenDescriptor(file, false);
}

int KAVbinBufferedInput::OpenStandardInput() {
  Close();
  error.clear();
  int file = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
  if (file < 0) {
    int code = errno;
    error = std::strerror(code);
    return code;
  }
  return OpenDescriptor(file, true);
}

int KAVbinBufferedInput::OpenDescriptor(int file, bool shared) {
  struct stat info;
  if (::fstat(file, &info) != 0) {
    int code = errno;
    error = std::strerror(code);
    ::close(file);
    return code;
  }
  if (S_ISDIR(info.st_mode)) {
    error = std::strerror(EISDIR);
    ::close(file);
    return EISDIR;
  }
  const std::uint64_t fileSize = std::uint64_t(std::max<off_t>(info.st_size, 0));
  if (!S_ISREG(info.st_mode)) return OpenStream(file, false, 0);
  if (!shared) ::fcntl(file, F_SETFL, ::fcntl(file, F_GETFL) & ~O_NONBLOCK);
  // Standard input redirected from a file is read from its first byte, as
  // any file is.
  if (shared && ::lseek(file, 0, SEEK_SET) != 0) {
    int code = errno;
    error = std::strerror(code);
    ::close(file);
    return code;
  }
  // A compressed file is told by its first bytes.
  unsigned char start[KAVstreamDecoder::kMagicBytes];
  const ssize_t got = ::pread(file, start, sizeof start, 0);
  bool compressed = false;
  try {
    compressed = got > 0 && KAVstreamDecoder::ForStart(start, std::size_t(got)) != nullptr;
  } catch (const std::bad_alloc&) {
    error = std::strerror(ENOMEM);
    ::close(file);
    return ENOMEM;
  }
  if (compressed) return OpenStream(file, true, fileSize);
  std::size_t window =
      std::size_t(std::min<std::uint64_t>(windowSize, std::max<std::uint64_t>(fileSize, 4096)));
  storage = static_cast<char*>(std::malloc(window));
  if (!storage) {
    error = std::strerror(ENOMEM);
    ::close(file);
    return ENOMEM;
  }
  storageSize = window;
  fd = file;
  size = fileSize;
  isOpen = true;
  Reset();
  return 0;
}

int KAVbinBufferedInput::OpenStream(int file, bool regular, std::uint64_t fileSize) {
  try {
    feeder.reset(new KAVinputFeeder(file, regular, fileSize));
  } catch (const std::bad_alloc&) {
    error = std::strerror(ENOMEM);
    return ENOMEM;
  } catch (const std::system_error& e) {
    const int code = e.code().value() ? e.code().value() : EAGAIN;
    error = std::strerror(code);
    return code;
  }
  isOpen = true;
  Reset();
  return 0;
}

bool KAVbinBufferedInput::ReadMoreFromStream(std::uint64_t bytes) {
  if (ioError) return false;
  const KAVstreamStore::View view = feeder->Store().WaitFor(bytes);
  if (view.size > windowEnd) {
    // The window is the store's block: it starts at the input's first byte
    // and never moves.
    const std::size_t at = std::size_t(cur - storage);
    storage = const_cast<char*>(view.data);
    cur = storage + at;
    end = storage + view.size;
    windowEnd = view.size;
    storageSize = std::size_t(view.size);
    return true;
  }
  if (view.finished && feeder->Store().Error()) Fail(feeder->Store().Error());
  return false;
}

void KAVbinBufferedInput::WaitForEnd() {
  if (!feeder) return;
  feeder->Store().FinalSize();
  if (feeder->Store().Error()) Fail(feeder->Store().Error());
}

std::uint64_t KAVbinBufferedInput::StreamSize() const {
  const KAVstreamStore& store = feeder->Store();
  return store.Expected() ? store.Expected() : store.FinalSize();
}

bool KAVbinBufferedInput::IsArriving() const {
  if (!feeder) return false;
  const KAVstreamStore& store = feeder->Store();
  return store.Expected() && !store.WaitFor(0).finished;
}

std::string KAVbinBufferedInput::Damage() const {
  if (!feeder) return {};
  const KAVstreamStore::View view = feeder->Store().WaitFor(0);
  return view.finished ? feeder->Store().Damage() : std::string();
}

void KAVbinBufferedInput::OpenMemory(const void* data, std::size_t n) {
  Close();
  error.clear();
  storage = static_cast<char*>(std::malloc(n ? n : 1));
  if (!storage) {
    error = std::strerror(ENOMEM);
    ioError = ENOMEM;
    return;
  }
  if (n) std::memcpy(storage, data, n);
  storageSize = n;
  size = n;
  isOpen = true;
  Reset();
  end = storage + n;
  windowEnd = n;
}

void KAVbinBufferedInput::SetInputEndianness(KAVendianness byteOrder) {
  order = byteOrder;
  swap = (byteOrder == KAV_BIG_ENDIAN) != kMachineIsBigEndian;
}

void KAVbinBufferedInput::Fail(int code) {
  // A call that failed without saying why still failed.
  if (!ioError) ioError = code ? code : EIO;
}

bool KAVbinBufferedInput::Rewind() {
  if (ioError) return false;
  // A memory input, or a window that still starts at offset 0, is simply
  // read again.
  if (fd < 0 || windowEnd == std::uint64_t(end - storage)) {
    cur = storage;
    eof = false;
    return true;
  }
  if (access->Seek(fd, 0, SEEK_SET) != 0) {
    Fail(errno);
    // Where the file now stands is unknown: nothing more is read.
    cur = end;
    return false;
  }
  Reset();
  return true;
}

bool KAVbinBufferedInput::Fill() {
  // A stream's window only grows: every byte it delivered stays in it.
  if (feeder) return ReadMoreFromStream(windowEnd + 1);
  if (fd < 0) return false;
  cur = end = storage;
  return ReadMore();
}

bool KAVbinBufferedInput::ReadMore() {
  if (ioError) return false;
  for (;;) {
    const std::size_t used = std::size_t(end - storage);
    ssize_t got = access->Read(fd, storage + used, storageSize - used);
    if (got > 0) {
      const bool first = windowEnd == 0;
      end += got;
      windowEnd += std::uint64_t(got);
      // The first read of a file is no news: only a file larger than one
      // window reports.
      if (progress && !first && size > 0)
        progress->Progress("reading", float(std::min(1.0, double(windowEnd) / double(size))));
      return true;
    }
    if (got == 0) return false;
    if (errno == EINTR) continue;
    Fail(errno);
    return false;
  }
}

bool KAVbinBufferedInput::WantSlow(std::size_t n) {
  if (feeder) return ReadMoreFromStream(Position() + n) && Available() >= n;
  if (fd < 0 || n > storageSize) return false;
  const std::size_t rest = Available();
  std::memmove(storage, cur, rest);
  cur = storage;
  end = storage + rest;
  while (Available() < n)
    if (!ReadMore()) return false;
  return true;
}

const char* KAVbinBufferedInput::WindowAt(std::uint64_t offset, std::size_t n) const {
  if (feeder) {
    // Any part of a stream that has arrived, or that will: the reader's
    // threads read ahead of the bytes the feeder has decoded so far.
    if (ioError || offset > UINT64_MAX - n) return nullptr;
    const KAVstreamStore::View view = feeder->Store().WaitFor(offset + n);
    return view.size >= offset + n ? view.data + offset : nullptr;
  }
  const std::uint64_t windowStart = windowEnd - std::uint64_t(end - storage);
  if (!storage || offset < windowStart || offset > windowEnd || n > windowEnd - offset) return nullptr;
  return storage + (offset - windowStart);
}

std::size_t KAVbinBufferedInput::ReadAt(std::uint64_t offset, void* destination, std::size_t n) const {
  if (const char* inWindow = WindowAt(offset, n)) {
    std::memcpy(destination, inWindow, n);
    return n;
  }
  if (feeder && !ioError && offset <= UINT64_MAX - n) {
    // Past the end of a stream: what there is of the bytes asked for.
    const KAVstreamStore::View view = feeder->Store().WaitFor(offset + n);
    if (!view.finished || offset >= view.size) return 0;
    const std::size_t part = std::size_t(std::min<std::uint64_t>(n, view.size - offset));
    std::memcpy(destination, view.data + offset, part);
    return part;
  }
  if (fd < 0 || ioError) return 0;
  char* out = static_cast<char*>(destination);
  std::size_t copied = 0;
  while (copied < n && offset + copied < size) {
    const std::size_t part = std::size_t(std::min<std::uint64_t>(n - copied, size - (offset + copied)));
    const ssize_t got = access->ReadAt(fd, out + copied, part, off_t(offset + copied));
    if (got > 0) {
      copied += std::size_t(got);
    } else if (got == 0 || errno != EINTR) {
      break;
    }
  }
  return copied;
}

bool KAVbinBufferedInput::Reserve(std::size_t bytes) {
  if (fd < 0 || bytes <= storageSize) return true;
  char* larger = static_cast<char*>(std::malloc(bytes));
  if (!larger) return false;
  // The unread rest moves to the front, as WantSlow moves it.
  const std::size_t rest = Available();
  std::memcpy(larger, cur, rest);
  std::free(storage);
  storage = larger;
  storageSize = bytes;
  cur = storage;
  end = storage + rest;
  return true;
}

bool KAVbinBufferedInput::ReadByteSlow(char& c) {
  if (Fill()) {
    c = *cur++;
    return true;
  }
  c = 0;
  eof = true;
  return false;
}

std::size_t KAVbinBufferedInput::ReadBytes(void* destination, std::size_t n) {
  char* out = static_cast<char*>(destination);
  std::size_t copied = 0;
  while (copied < n) {
    if (cur == end && !Fill()) {
      std::memset(out + copied, 0, n - copied);
      eof = true;
      break;
    }
    std::size_t part = std::min(n - copied, std::size_t(end - cur));
    std::memcpy(out + copied, cur, part);
    cur += part;
    copied += part;
  }
  return copied;
}

std::uint64_t KAVbinBufferedInput::SkipBytes(std::uint64_t n) {
  std::uint64_t inWindow = std::uint64_t(end - cur);
  if (n <= inWindow) {
    cur += n;
    return n;
  }
  std::uint64_t passed = inWindow;
  cur = end;
  std::uint64_t remaining = n - inWindow;
  if (fd >= 0 && windowEnd < size && !ioError) {
    // Seek over whole stretches of the file instead of reading them, but
    // never past its end as it is now: a seek cannot tell that a file was
    // cut shorter since it was opened, and the bytes it passed would count
    // as read.
    struct stat info;
    if (::fstat(fd, &info) != 0) {
      Fail(errno);
      eof = true;
      return passed;
    }
    const std::uint64_t known = std::min(size, std::uint64_t(std::max<off_t>(info.st_size, 0)));
    const std::uint64_t seekable = windowEnd < known ? std::min(remaining, known - windowEnd) : 0;
    if (seekable > 0) {
      if (access->Seek(fd, off_t(seekable), SEEK_CUR) < 0) {
        Fail(errno);
        eof = true;
        return passed;
      }
      windowEnd += seekable;
      // The window is empty from here: its bytes lie before the seek, and
      // WindowAt must not take them for those behind it.
      cur = end = storage;
      passed += seekable;
      remaining -= seekable;
    }
  }
  // Whatever is still to pass lies beyond the size the file had when it was
  // opened or has now: it is read, to find whether it is there.
  while (remaining > 0) {
    if (!Fill()) {
      eof = true;
      return passed;
    }
    std::uint64_t part = std::min(remaining, std::uint64_t(end - cur));
    cur += part;
    passed += part;
    remaining -= part;
  }
  return passed;
}
