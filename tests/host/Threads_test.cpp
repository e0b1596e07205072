// Tests - ostrel --threads and OSTREL_THREADS: how many threads a run starts, and which setting wins.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RunOstrel.h"
#include "SampleEcho.h"

namespace {

class OstrelThreads : public testing::Test {
protected:
  // An ASCII model of some 3 MB, long enough to be decoded in pieces on
  // every machine that has more than one processor.
  static std::string Model(const ScratchDir& dir) {
    std::string bytes =
        "ply\nformat ascii 1.0\nelement vertex 150000\nproperty float x\nproperty float y\n"
        "property float z\nend_header\n";
    for (int i = 0; i < 150000; ++i) bytes += std::to_string(i) + ".25 -0.5 " + std::to_string(i % 97) + "\n";
    return dir.Write("long.ply", bytes);
  }

  // The threads the run started, counted by the preloaded shim; -1 when
  // the run left no count.
  OstrelRun Run(std::vector<std::string> args, std::vector<std::string> environment, int& threads) {
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    RunSettings settings;
    settings.environment = {"LD_PRELOAD=" THREAD_COUNT_SHIM_PATH,
                            "OSTREL_TEST_THREAD_COUNT=" + dir.Path("count"),
                            std::string("ASAN_OPTIONS=") + (sanitizer ? sanitizer : "") +
                                ":verify_asan_link_order=0"};
    settings.environment.insert(settings.environment.end(), environment.begin(), environment.end());
    OstrelRun run = RunOstrel(args, settings);
    const std::string count = ReadFileText(dir.Path("count"));
    threads = count.empty() ? -1 : std::atoi(count.c_str());
    return run;
  }

  ScratchDir dir;
};

// 1 reads on the calling thread: no thread at all is started. More, from
// the option or from the environment, start some; the option wins over the
// environment, and the scene is the same whichever reads it.
TEST_F(OstrelThreads, OneThreadStartsNoneAndTheOptionWins) {
  const std::string model = Model(dir);
  struct Case {
    std::vector<std::string> options, environment;
    bool startsThreads;
  };
  const std::vector<Case> cases = {
      {{"--threads", "1"}, {}, false},
      {{}, {"OSTREL_THREADS=1"}, false},
      {{"--threads", "1"}, {"OSTREL_THREADS=4"}, false},
      {{"--threads=4"}, {"OSTREL_THREADS=1"}, true},
      {{}, {"OSTREL_THREADS=4"}, true},
      // --threads wins even over a value that is no count.
      {{"--threads", "1"}, {"OSTREL_THREADS=many"}, false},
  };
  std::string summary;
  for (const Case& c : cases) {
    std::vector<std::string> args = c.options;
    args.push_back(model);
    SCOPED_TRACE(testing::PrintToString(args) + " " + testing::PrintToString(c.environment));
    int threads = 0;
    OstrelRun run = Run(args, c.environment, threads);
    EXPECT_EQ(run.status, 0) << run.err;
    ASSERT_GE(threads, 0) << "the shim left no count";
    if (c.startsThreads)
      EXPECT_GT(threads, 0);
    else
      EXPECT_EQ(threads, 0);
    if (summary.empty()) summary = run.out;
    EXPECT_EQ(run.out, summary);
  }
}

// Values that are no count from 0 to 256 are usage errors, one line naming
// where the value came from.
TEST(OstrelThreadsUsage, BadCountsAreUsageErrors) {
  const std::string cube = Example("cube.ply");
  struct Case {
    std::vector<std::string> args;
    std::string environment, err;
  };
  const std::vector<Case> cases = {
      {{"--threads", "257", cube}, "", "--threads: '257' is not a number of threads from 0 to 256"},
      {{"--threads", "-1", cube}, "", "--threads: '-1' is not a number of threads from 0 to 256"},
      {{"--threads", " 2", cube}, "", "--threads: ' 2' is not a number of threads from 0 to 256"},
      {{cube}, "OSTREL_THREADS=", "OSTREL_THREADS: '' is not a number of threads from 0 to 256"},
      {{cube}, "OSTREL_THREADS=2x", "OSTREL_THREADS: '2x' is not a number of threads from 0 to 256"},
      {{cube}, "OSTREL_THREADS=99999", "OSTREL_THREADS: '99999' is not a number of threads from 0 to 256"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args) + " " + c.environment);
    RunSettings settings;
    if (!c.environment.empty()) settings.environment = {c.environment};
    OstrelRun run = RunOstrel(c.args, settings);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "ostrel: " + c.err + "\n");
  }
  // 0 and 256 are counts.
  for (const char* count : {"0", "256"}) {
    OstrelRun run = RunOstrel({"-q", "--threads", count, cube});
    EXPECT_EQ(run.status, 0) << count << ": " << run.err;
  }
}

}  // namespace
