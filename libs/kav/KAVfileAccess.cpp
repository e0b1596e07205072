// Parser framework - the calls a file input makes on its file, replaceable so that tests can make them fail.
#include "KAVfileAccess.h"

#include <unistd.h>

KAVfileAccess::~KAVfileAccess() = default;

ssize_t KAVfileAccess::Read(int fd, void* buffer, std::size_t n) { return ::read(fd, buffer, n); }

off_t KAVfileAccess::Seek(int fd, off_t offset, int whence) { return ::lseek(fd, offset, whence); }

ssize_t KAVfileAccess::ReadAt(int fd, void* buffer, std::size_t n, off_t offset) {
  return ::pread(fd, buffer, n, offset);
}

KAVfileAccess& KAVfileAccess::System() {
  static KAVfileAccess system;
  return system;
}
