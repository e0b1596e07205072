// Tests - a library preloaded into ostrel that makes the reads and seeks of one file fail as the environment says.
//
// LD_PRELOAD puts its read and lseek in front of the C library's. Calls on
// the file IOFAULT_FILE names (the same file, by device and inode, whatever
// path opened it) follow the plan below; every other call goes straight on.
//   IOFAULT_READ_ERROR_AT=N  reads deliver the bytes before offset N, then fail with EIO
//   IOFAULT_FAIL_REWIND=1    a seek to the first byte fails with EIO
//   IOFAULT_FAIL_SKIP=1      a seek forward from the current offset fails with EIO
//   IOFAULT_SHORT_READS=N    each read delivers at most N bytes
//   IOFAULT_INTERRUPT=1      each read fails with EINTR once before it is served
//   IOFAULT_REPORT=PATH      at exit, "<reads> <interruptions> <failures>" of the file is written there
// Under AddressSanitizer the run needs ASAN_OPTIONS=verify_asan_link_order=0,
// since the sanitizer's run-time is then not the first library loaded.
#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

#include "IoFaults.h"

namespace {

std::uint64_t Number(const char* name, std::uint64_t otherwise) {
  const char* text = std::getenv(name);
  return text && *text ? std::strtoull(text, nullptr, 10) : otherwise;
}

IoCalls NextCalls() {
  IoCalls next;
  next.read = reinterpret_cast<ssize_t (*)(int, void*, std::size_t)>(::dlsym(RTLD_NEXT, "read"));
  next.seek = reinterpret_cast<off_t (*)(int, off_t, int)>(::dlsym(RTLD_NEXT, "lseek"));
  return next;
}

IoFaultPlan PlanFromEnvironment() {
  IoFaultPlan plan;
  plan.readErrorAt = Number("IOFAULT_READ_ERROR_AT", IoFaultPlan::kNever);
  plan.failRewind = Number("IOFAULT_FAIL_REWIND", 0) != 0;
  plan.failSkip = Number("IOFAULT_FAIL_SKIP", 0) != 0;
  plan.shortReads = std::size_t(Number("IOFAULT_SHORT_READS", 0));
  plan.interrupt = Number("IOFAULT_INTERRUPT", 0) != 0;
  return plan;
}

struct Shim {
  Shim() : system(NextCalls()), faults(PlanFromEnvironment(), system) {
    const char* path = std::getenv("IOFAULT_FILE");
    struct stat info;
    if (path && ::stat(path, &info) == 0) {
      device = info.st_dev;
      inode = info.st_ino;
      armed = true;
    }
  }
  ~Shim() {
    const char* report = std::getenv("IOFAULT_REPORT");
    if (std::FILE* out = report ? std::fopen(report, "w") : nullptr) {
      std::fprintf(out, "%d %d %d\n", faults.reads, faults.interruptions, faults.failures);
      std::fclose(out);
    }
  }

  bool Targets(int fd) const {
    struct stat info;
    return armed && ::fstat(fd, &info) == 0 && info.st_dev == device && info.st_ino == inode;
  }

  IoCalls system;
  IoFaults faults;
  dev_t device = 0;
  ino_t inode = 0;
  bool armed = false;
};

Shim& TheShim() {
  static Shim shim;
  return shim;
}

}  // namespace

extern "C" ssize_t read(int fd, void* buffer, std::size_t n) {
  Shim& shim = TheShim();
  return shim.Targets(fd) ? shim.faults.Read(fd, buffer, n) : shim.system.read(fd, buffer, n);
}

extern "C" off_t lseek(int fd, off_t offset, int whence) {
  Shim& shim = TheShim();
  return shim.Targets(fd) ? shim.faults.Seek(fd, offset, whence) : shim.system.seek(fd, offset, whence);
}
