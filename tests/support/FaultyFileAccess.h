// Tests - file calls for the framework's input that fail, come up short or are interrupted as a plan says.
#pragma once

#include <cerrno>
#include <unistd.h>

#include "KAVfileAccess.h"
#include "support/IoFaults.h"

// Put in place with KAVbinBufferedInput::SetFileAccess; `faults` counts the
// calls and may follow a new plan between them.
class FaultyFileAccess : public KAVfileAccess {
public:
  explicit FaultyFileAccess(const IoFaultPlan& plan = IoFaultPlan())
      : faults(plan, IoCalls{&::read, &::lseek}) {}

  ssize_t Read(int fd, void* buffer, std::size_t n) override { return faults.Read(fd, buffer, n); }
  off_t Seek(int fd, off_t offset, int whence) override { return faults.Seek(fd, offset, whence); }
  // Reads at an offset are declined, so that readers decoding ahead on other
  // threads leave every byte to the reads the plan counts.
  ssize_t ReadAt(int, void*, std::size_t, off_t) override {
    errno = ENOSYS;
    return -1;
  }

  IoFaults faults;
};
