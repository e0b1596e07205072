// start_cost - the CPU time and page faults that starting a program costs, for commands run side by side.
//
// start_cost [--runs N] -- COMMAND... [-- COMMAND...]
//
// Runs every command N times (1000 by default), the commands in turn round
// by round so that drift in the machine's speed touches all alike, each
// with its standard output and error sent to /dev/null (no shell, no PATH
// lookup: COMMAND is a path). For each it prints
// the median and the lowest CPU time of one run (user and system, as the
// kernel accounts the child at its exit), the median wall time and the
// page faults. On a shared machine the median of the CPU time is steadier
// than that of the wall time or than perf stat's means.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ProcessTimer.h"

namespace {

struct Command {
  std::vector<std::string> words;
  std::vector<double> cpu, wall, faults;
  int failures = 0;
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// One run: false when the command could not be started or did not exit with 0.
bool RunOnce(Command& command) {
  const ProcessRun run = RunProcess(command.words);
  if (!run.Succeeded()) return false;
  command.cpu.push_back(run.cpuMilliseconds);
  command.wall.push_back(run.milliseconds);
  command.faults.push_back(double(run.pageFaults));
  return true;
}

int Usage() {
  std::fprintf(stderr, "usage: start_cost [--runs N] -- COMMAND... [-- COMMAND...]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 1000;
  std::vector<Command> commands;
  int i = 1;
  for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
      runs = std::atoi(argv[++i]);
    } else {
      return Usage();
    }
  }
  for (; i < argc; ++i) {
    if (std::strcmp(argv[i], "--") == 0) {
      commands.emplace_back();
    } else {
      commands.back().words.push_back(argv[i]);
    }
  }
  commands.erase(std::remove_if(commands.begin(), commands.end(),
                                [](const Command& c) { return c.words.empty(); }),
                 commands.end());
  if (runs < 1 || commands.empty()) return Usage();

  for (Command& command : commands) RunOnce(command);  // warm the page cache, not counted
  for (Command& command : commands) command.cpu.clear(), command.wall.clear(), command.faults.clear();
  for (int round = 0; round < runs; ++round)
    for (Command& command : commands)
      if (!RunOnce(command)) ++command.failures;

  std::printf("%10s  %10s  %10s  %7s  %s\n", "cpu ms", "min cpu ms", "wall ms", "faults", "command");
  int status = 0;
  for (const Command& command : commands) {
    std::string line;
    for (const std::string& word : command.words) line += (line.empty() ? "" : " ") + word;
    if (command.cpu.empty()) {
      std::printf("%10s  %10s  %10s  %7s  %s (every run failed)\n", "-", "-", "-", "-", line.c_str());
      status = 1;
      continue;
    }
    std::printf("%10.3f  %10.3f  %10.3f  %7.0f  %s", Median(command.cpu),
                *std::min_element(command.cpu.begin(), command.cpu.end()), Median(command.wall),
                Median(command.faults), line.c_str());
    if (command.failures) {
      std::printf(" (%d of %d runs failed)", command.failures, runs);
      status = 1;
    }
    std::printf("\n");
  }
  return status;
}
