// Tests - ostrel on files whose reads and seeks fail, come up short or are interrupted, through a preloaded shim.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RunOstrel.h"
#include "support/PlyWriter.h"

namespace {

// The three files the faults are tried on.
enum class Sample {
  LongHeader,  // a 2 MiB comment: after the header has been identified, the rewind must seek
  LargeBody,   // 300,000 binary vertices, 3.6 MB
  SkippedBody  // a 2,000,000-byte element passed over with a seek, then a triangle
};

const char* SampleName(Sample sample) {
  switch (sample) {
    case Sample::LongHeader: return "LongHeader";
    case Sample::LargeBody: return "LargeBody";
    case Sample::SkippedBody: return "SkippedBody";
  }
  return "";
}

void PrintTo(Sample sample, std::ostream* os) { *os << SampleName(sample); }

void AppendFloat(std::string& bytes, float value) {
  char raw[4];
  std::memcpy(raw, &value, sizeof raw);
  bytes.append(raw, sizeof raw);
}

std::string SampleBytes(Sample sample) {
  const bool ascii = sample == Sample::LongHeader;
  const std::int32_t vertices = sample == Sample::LargeBody ? 300000 : 3;
  PlyWriter ply(ascii ? PlyEncoding::Ascii : PlyEncoding::LittleEndian);
  if (sample == Sample::LongHeader) ply.Declare("comment " + std::string(std::size_t(2) << 20, 'c'));
  if (sample == Sample::SkippedBody) ply.Declare("element blob 2000000").Declare("property uchar b");
  ply.Declare("element vertex " + std::to_string(vertices))
      .Declare("property float x")
      .Declare("property float y")
      .Declare("property float z")
      .Declare("element face 1")
      .Declare("property list uchar int vertex_indices");
  if (sample == Sample::SkippedBody) ply.Raw(std::string(2000000, '\x7f'));
  if (ascii) {
    ply.Raw("0 0 0\n1 0 0\n0 1 0\n");
  } else {
    // Built directly: the writer's text conversions would take seconds here.
    std::string points;
    points.reserve(std::size_t(vertices) * 12);
    for (std::int32_t i = 0; i < vertices; ++i) {
      AppendFloat(points, float(i % 1000) / 1000);
      AppendFloat(points, float(i / 1000) / 300);
      AppendFloat(points, float(i % 7) / 7);
    }
    ply.Raw(points);
  }
  ply.Put("uchar", 3).Put("int", 0).Put("int", 1).Put("int", 2).EndLine();
  return ply.Bytes();
}

// What the shim makes of the file's reads and seeks, in its environment words.
struct FaultCase {
  const char* name;
  Sample sample;
  std::vector<std::string> plan;  // "IOFAULT_..." settings
  std::vector<std::string> args;  // before the file; "$OUT" is a path in the scratch directory
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class OstrelWithFaults : public testing::Test {
protected:
  std::string Write(Sample sample) {
    return dir.Write(std::string(SampleName(sample)) + ".ply", SampleBytes(sample));
  }

  // Runs ostrel with the arguments and then the file, the shim preloaded
  // with the plan for that file (no shim for an empty plan).
  OstrelRun Run(const std::vector<std::string>& plan, std::vector<std::string> args, const std::string& file) {
    for (std::string& arg : args) arg = Substitute(arg, {{"$OUT", dir.Path("out")}});
    args.push_back(file);
    RunSettings settings;
    if (!plan.empty()) {
      const char* sanitizer = std::getenv("ASAN_OPTIONS");
      settings.environment = {"LD_PRELOAD=" IO_FAULT_SHIM_PATH, "IOFAULT_FILE=" + file,
                              "IOFAULT_REPORT=" + dir.Path("report"),
                              std::string("ASAN_OPTIONS=") + (sanitizer ? sanitizer : "") +
                                  ":verify_asan_link_order=0"};
      settings.environment.insert(settings.environment.end(), plan.begin(), plan.end());
    }
    return RunOstrel(args, settings);
  }

  ScratchDir dir;
};

class OstrelFailingInput : public OstrelWithFaults, public testing::WithParamInterface<FaultCase> {};

// A read or seek that fails fails the file with the reason, not as a file
// that is no PLY nor as one cut short, and nothing of it is written.
TEST_P(OstrelFailingInput, FailsTheFileWithTheErrnoAndWritesNothing) {
  const FaultCase& c = GetParam();
  const std::string file = Write(c.sample);
  const OstrelRun run = Run(c.plan, c.args, file);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "ostrel: " + file + ": Input/output error\n");
  EXPECT_FALSE(FileExists(dir.Path("out")));
  const bool silent = c.sample == Sample::LongHeader || c.args == std::vector<std::string>{"--quiet"};
  if (silent) {
    EXPECT_EQ(run.out, "") << "no answer, no echo: the header fails while it is identified, or --quiet";
  }

  // The same run without the fault reads the file.
  const OstrelRun clean = Run({}, c.args, file);
  EXPECT_EQ(clean.status, 0) << clean.err;
}

const FaultCase failingCases[] = {
    {"RewindAfterTheHeader", Sample::LongHeader, {"IOFAULT_FAIL_REWIND=1"}, {}},
    {"ReadInTheHeader", Sample::LongHeader, {"IOFAULT_READ_ERROR_AT=1000000"}, {}},
    {"ReadInTheHeaderWhenIdentifying", Sample::LongHeader, {"IOFAULT_READ_ERROR_AT=1000000"}, {"--identify"}},
    {"ReadPartWayThroughTheBody", Sample::LargeBody, {"IOFAULT_READ_ERROR_AT=1500000"}, {"--obj", "$OUT"}},
    {"ReadPartWayThroughTheBodyQuiet", Sample::LargeBody, {"IOFAULT_READ_ERROR_AT=1500000"}, {"--quiet"}},
    {"ReadPartWayThroughTheBodyDrawn", Sample::LargeBody, {"IOFAULT_READ_ERROR_AT=1500000"}, {"--png", "$OUT"}},
    {"SeekOverASkippedElement", Sample::SkippedBody, {"IOFAULT_FAIL_SKIP=1"}, {"--obj", "$OUT"}},
};

INSTANTIATE_TEST_SUITE_P(Faults, OstrelFailingInput, testing::ValuesIn(failingCases),
                         [](const testing::TestParamInfo<FaultCase>& info) { return info.param.name; });

class OstrelShortReads : public OstrelWithFaults, public testing::WithParamInterface<Sample> {};

// Reads that deliver less than asked, or are interrupted first, are no
// failure: the run prints and writes what a run without them does.
TEST_P(OstrelShortReads, ReadTheFileAsUsual) {
  const std::string file = Write(GetParam());
  const std::string objPath = dir.Path("out");
  const OstrelRun clean = Run({}, {"--obj", "$OUT"}, file);
  ASSERT_EQ(clean.status, 0) << clean.err;
  const std::string obj = ReadFileText(objPath);
  const std::vector<std::vector<std::string>> plans = {{"IOFAULT_SHORT_READS=4093"},
                                                       {"IOFAULT_SHORT_READS=1000", "IOFAULT_INTERRUPT=1"}};
  for (const auto& plan : plans) {
    SCOPED_TRACE(plan.back());
    ASSERT_EQ(std::remove(objPath.c_str()), 0);
    const OstrelRun run = Run(plan, {"--obj", "$OUT"}, file);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, clean.err);
    EXPECT_EQ(run.out, clean.out);
    EXPECT_TRUE(ReadFileText(objPath) == obj) << "the OBJ differs";
    // The shim did cut the reads short (a file read in one read would not
    // show it) and interrupt them.
    int reads = 0, interruptions = -1, failures = -1;
    const std::string report = ReadFileText(dir.Path("report"));
    ASSERT_EQ(std::sscanf(report.c_str(), "%d %d %d", &reads, &interruptions, &failures), 3) << report;
    EXPECT_GT(reads, 1);
    EXPECT_EQ(interruptions > 0, plan.size() > 1);
    EXPECT_EQ(failures, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, OstrelShortReads,
                         testing::Values(Sample::LongHeader, Sample::LargeBody, Sample::SkippedBody),
                         [](const testing::TestParamInfo<Sample>& info) {
                           return std::string(SampleName(info.param));
                         });

}  // namespace
