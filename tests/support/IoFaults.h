// Tests - failing, short and interrupted reads and failing seeks on one file, for the input's test double and the shim preloaded into ostrel.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <sys/types.h>
#include <unistd.h>

// What goes wrong with the file. The default plan: nothing.
struct IoFaultPlan {
  static constexpr std::uint64_t kNever = UINT64_MAX;

  std::uint64_t readErrorAt = kNever;  // reads deliver the bytes before this offset, then fail with EIO
  bool failRewind = false;             // a seek to the first byte fails with EIO
  bool failSkip = false;               // a seek forward from the current offset fails with EIO
  std::size_t shortReads = 0;          // each read delivers at most this many bytes; 0: all it can
  bool interrupt = false;              // each read is interrupted (EINTR) once before it is served
};

// The system's read and seek, as the user of a plan reaches them.
struct IoCalls {
  ssize_t (*read)(int fd, void* buffer, std::size_t n);
  off_t (*seek)(int fd, off_t offset, int whence);
};

// Carries out a plan on the calls made to one file, counting them.
class IoFaults {
public:
  IoFaults(const IoFaultPlan& plan, const IoCalls& system) : plan(plan), system(system) {}

  ssize_t Read(int fd, void* buffer, std::size_t n) {
    ++reads;
    if (plan.interrupt && !interrupted) {
      interrupted = true;
      ++interruptions;
      errno = EINTR;
      return -1;
    }
    interrupted = false;
    if (plan.readErrorAt != IoFaultPlan::kNever) {
      const off_t at = system.seek(fd, 0, SEEK_CUR);
      if (at < 0) return -1;
      if (std::uint64_t(at) >= plan.readErrorAt) {
        ++failures;
        errno = EIO;
        return -1;
      }
      if (plan.readErrorAt - std::uint64_t(at) < n) n = std::size_t(plan.readErrorAt - std::uint64_t(at));
    }
    if (plan.shortReads > 0 && n > plan.shortReads) n = plan.shortReads;
    return system.read(fd, buffer, n);
  }

  // Follows the plan from now on, with the counts back at 0.
  void Follow(const IoFaultPlan& next) {
    plan = next;
    reads = interruptions = failures = 0;
    interrupted = false;
  }

  off_t Seek(int fd, off_t offset, int whence) {
    if ((plan.failRewind && whence == SEEK_SET && offset == 0) ||
        (plan.failSkip && whence == SEEK_CUR && offset > 0)) {
      ++failures;
      errno = EIO;
      return -1;
    }
    return system.seek(fd, offset, whence);
  }

  IoFaultPlan plan;
  int reads = 0;          // reads asked for, interrupted ones included
  int interruptions = 0;  // reads that failed with EINTR
  int failures = 0;       // reads and seeks that failed with EIO

private:
  IoCalls system;
  bool interrupted = false;
};
