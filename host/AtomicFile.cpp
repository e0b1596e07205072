// ostrel - an output file replaced whole: written beside it under a temporary name, renamed over it once
// complete.
#include "AtomicFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Links followed at most, as the system follows them when it opens a path.
constexpr int kMostLinks = 40;

// The folder part of `path`, with its slash ("a/b/c" gives "a/b/"); empty
// for a bare name.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The permissions fopen gives a new file: 0666 less the umask. The umask
// can only be read by setting it; nothing else runs while outputs are made.
mode_t NewFileMode() {
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

std::string WrittenPath(const std::string& path) {
  // A path that leads to a file is the system's to follow (links under
  // /proc such as /dev/stdout lead to no path of their own).
  struct stat status;
  if (::stat(path.c_str(), &status) == 0) return path;
  std::string at = path;
  for (int links = 0; links < kMostLinks; ++links) {
    if (::lstat(at.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return at;
    char text[PATH_MAX];
    const ssize_t n = ::readlink(at.c_str(), text, sizeof text);
    if (n <= 0 || std::size_t(n) >= sizeof text) return path;
    const std::string link(text, std::size_t(n));
    // A relative link is taken from the folder the link is in.
    at = link[0] == '/' ? link : FolderOf(at) + link;
  }
  return path;
}

AtomicFile::~AtomicFile() { Abandon(); }

bool AtomicFile::Open(const std::string& path) {
  Abandon();
  target = path;
  const auto inPlace = [&] {
    stream = std::fopen(target.c_str(), "wb");
    return stream != nullptr;
  };
  // The system's own files (/dev/stdout, /dev/fd/3, /proc/self/fd/1) name
  // an open stream, which a rename would not reach.
  if (path.rfind("/dev/", 0) == 0 || path.rfind("/proc/", 0) == 0) return inPlace();
  struct stat status;
  const bool exists = ::stat(path.c_str(), &status) == 0;
  if (exists && !S_ISREG(status.st_mode)) return inPlace();
  if (exists) {
    // The file the links lead to is replaced, and the links kept.
    if (char* real = ::realpath(path.c_str(), nullptr)) {
      target = real;
      std::free(real);
    }
  } else {
    target = WrittenPath(path);
  }

  // Hidden, beside the file, so that the rename stays in one file system.
  const std::size_t slash = target.rfind('/');
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  temporary = FolderOf(target) + "." + name + ".XXXXXX";
  const int fd = ::mkstemp(&temporary[0]);
  if (fd < 0) {
    const int code = errno;
    temporary.clear();
    // A folder closed to new entries still lets a writable file be written.
    if (exists && (code == EACCES || code == EPERM)) return inPlace();
    errno = code;
    return false;
  }
  const mode_t mode = exists ? (status.st_mode & 07777) : NewFileMode();
  if (::fchmod(fd, mode) != 0 || !(stream = ::fdopen(fd, "wb"))) {
    const int code = errno;
    ::close(fd);
    ::unlink(temporary.c_str());
    temporary.clear();
    errno = code;
    return false;
  }
  return true;
}

bool AtomicFile::Commit() {
  if (!stream) {
    errno = EBADF;
    return false;
  }
  bool done = std::fflush(stream) == 0 && (temporary.empty() || ::fsync(::fileno(stream)) == 0);
  int code = errno;
  if (std::fclose(stream) != 0 && done) {
    done = false;
    code = errno;
  }
  stream = nullptr;
  if (!temporary.empty()) {
    if (done && std::rename(temporary.c_str(), target.c_str()) != 0) {
      done = false;
      code = errno;
    }
    if (!done) ::unlink(temporary.c_str());
    temporary.clear();
  }
  if (!done) errno = code;
  return done;
}

void AtomicFile::Abandon() {
  const int code = errno;
  if (stream) std::fclose(stream);
  stream = nullptr;
  if (!temporary.empty()) ::unlink(temporary.c_str());
  temporary.clear();
  errno = code;
}
