// Benchmark driver - one child process run to completion: its wall time, peak memory and exit status.
#pragma once

#include <string>
#include <vector>

struct ProcessRun {
  bool started = false;     // false when the program could not be run at all
  int exitStatus = -1;      // the exit code, or 128 + the signal that ended it
  double milliseconds = 0;  // wall time, from before fork to after the child is reaped
  double cpuMilliseconds = 0;  // user and system time of the child, as the kernel accounts it
  long pageFaults = 0;         // minor and major
  long peakKiB = 0;            // the child's maximum resident set size

  bool Succeeded() const { return started && exitStatus == 0; }
};

// How a child runs: on every processor this process may use, or held to one
// of them, as `taskset -c N` holds a command (N is the first processor this
// process may use, 0 as a rule).
enum Processors { ALL_PROCESSORS, ONE_PROCESSOR };

// Runs arguments[0] with the given arguments (no shell, no PATH lookup), its
// standard output and error sent to /dev/null, and waits for it.
ProcessRun RunProcess(const std::vector<std::string>& arguments, Processors processors = ALL_PROCESSORS);
