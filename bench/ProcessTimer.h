// Benchmark driver - one child process run to completion: its wall time, peak memory and exit status.
#pragma once

#include <string>
#include <vector>

struct ProcessRun {
  bool started = false;     // false when the program could not be run at all
  int exitStatus = -1;      // the exit code, or 128 + the signal that ended it
  double milliseconds = 0;  // wall time, from before fork to after the child is reaped
  long peakKiB = 0;         // the child's maximum resident set size

  bool Succeeded() const { return started && exitStatus == 0; }
};

// Runs arguments[0] with the given arguments (no shell, no PATH lookup), its
// standard output and error sent to /dev/null, and waits for it.
ProcessRun RunProcess(const std::vector<std::string>& arguments);
