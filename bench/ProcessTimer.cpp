// Benchmark driver - fork, execv and wait4 around one child, timed with the steady clock.
#include "ProcessTimer.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The first processor of this process's set, alone; false when the set cannot be had.
bool FirstProcessor(cpu_set_t& one) {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return false;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &allowed)) {
      CPU_ZERO(&one);
      CPU_SET(cpu, &one);
      return true;
    }
  }
  return false;
}

double Milliseconds(const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; }

}  // namespace

ProcessRun RunProcess(const std::vector<std::string>& arguments, Processors processors) {
  ProcessRun run;
  if (arguments.empty()) return run;
  cpu_set_t one;
  if (processors == ONE_PROCESSOR && !FirstProcessor(one)) return run;
  // Built before the clock starts: the child only execs.
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  // A close-on-exec pipe tells a failed exec from a program that exits 127.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return run;

  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child < 0) {
    close(report[0]), close(report[1]);
    return run;
  }
  if (child == 0) {
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, STDOUT_FILENO), dup2(null, STDERR_FILENO);
    // Set before the exec, as taskset does: the program sees one processor from its start.
    if (processors != ONE_PROCESSOR || sched_setaffinity(0, sizeof one, &one) == 0)
      execv(argv[0], argv.data());
    const int failure = errno;
    ssize_t ignored = write(report[1], &failure, sizeof failure);
    (void)ignored;
    _exit(127);
  }
  close(report[1]);
  int execError = 0;
  ssize_t got;
  do {
    got = read(report[0], &execError, sizeof execError);
  } while (got < 0 && errno == EINTR);
  close(report[0]);

  int status = 0;
  rusage usage{};
  pid_t waited;
  do {
    waited = wait4(child, &status, 0, &usage);
  } while (waited < 0 && errno == EINTR);
  const auto end = std::chrono::steady_clock::now();
  if (waited != child || got > 0) return run;

  run.started = true;
  run.milliseconds = std::chrono::duration<double, std::milli>(end - start).count();
  run.cpuMilliseconds = Milliseconds(usage.ru_utime) + Milliseconds(usage.ru_stime);
  run.pageFaults = usage.ru_minflt + usage.ru_majflt;
  run.peakKiB = usage.ru_maxrss;  // KiB on Linux
  run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}
