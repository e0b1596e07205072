// Benchmark driver - fork, execv and wait4 around one child, timed with the steady clock.
#include "ProcessTimer.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

ProcessRun RunProcess(const std::vector<std::string>& arguments) {
  ProcessRun run;
  if (arguments.empty()) return run;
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
  run.peakKiB = usage.ru_maxrss;  // KiB on Linux
  run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}
