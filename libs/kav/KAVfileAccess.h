// Parser framework - the calls a file input makes on its file, replaceable so that tests can make them fail.
#pragma once

#include <cstddef>
#include <sys/types.h>

// How a file input reads and repositions its file. The default makes the
// system calls; a test derives its own to make a read fail, come up short or
// be interrupted, or a seek fail. Each call keeps the system call's contract:
// a count or an offset, or -1 with the reason in errno.
class KAVfileAccess {
public:
  virtual ~KAVfileAccess();

  // As read(2).
  virtual ssize_t Read(int fd, void* buffer, std::size_t n);
  // As lseek(2).
  virtual off_t Seek(int fd, off_t offset, int whence);
  // As pread(2): reads at `offset` without moving the file's position, so
  // that several threads may read parts of one file at once.
  virtual ssize_t ReadAt(int fd, void* buffer, std::size_t n, off_t offset);

  // The access every input starts with: the system calls themselves. Shared
  // and stateless, so any number of inputs and threads may use it.
  static KAVfileAccess& System();
};
