// Tests - ostrel whose standard output cannot be written: the run fails with the reason instead of losing it unsaid.
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "RunOstrel.h"
#include "SampleEcho.h"

namespace {

// Runs ostrel through the shell with standard output on /dev/full, where
// every write fails with ENOSPC.
OstrelRun RunIntoAFullDevice(const std::vector<std::string>& args) {
  RunSettings settings;
  settings.program = "/bin/sh";
  std::vector<std::string> shellArgs = {"-c", "exec \"$@\" >/dev/full", "sh", OSTREL_PATH};
  shellArgs.insert(shellArgs.end(), args.begin(), args.end());
  return RunOstrel(shellArgs, settings);
}

TEST(OstrelOutput, UnwritableStandardOutputFailsTheRun) {
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  const std::string cube = Example("cube.ply");
  const struct {
    std::vector<std::string> args;
    int status;
    const char* err;
  } cases[] = {
      {{cube}, 1, "ostrel: standard output: No space left on device\n"},
      {{"--identify", cube}, 1, "ostrel: standard output: No space left on device\n"},
      {{"--add-ons"}, 1, "ostrel: standard output: No space left on device\n"},
      // Nothing to write, nothing lost.
      {{"--quiet", cube}, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front());
    const OstrelRun run = RunIntoAFullDevice(c.args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, c.err);
  }
}

}  // namespace
