// Tests - ostrel with each allocation of a run made to fail in turn: the same run, or the file failed as out
// of memory with the earlier output kept.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RunOstrel.h"
#include "support/DocumentFixtures.h"
#include "support/PlyWriter.h"

namespace {

#ifdef ALLOC_FAULT_SHIM_PATH
constexpr const char* kShimPath = ALLOC_FAULT_SHIM_PATH;
#else
constexpr const char* kShimPath = nullptr;  // not built under the sanitizers
#endif

// A small model with every vertex attribute, quads and a triangle.
std::string Model() {
  PlyWriter ply(PlyEncoding::LittleEndian);
  ply.Declare("element vertex 5");
  for (const char* name : {"x", "y", "z", "nx", "ny", "nz", "s", "t"})
    ply.Declare(std::string("property float ") + name);
  for (const char* name : {"red", "green", "blue"}) ply.Declare(std::string("property uchar ") + name);
  ply.Declare("element face 2").Declare("property list uchar int vertex_indices");
  const double points[5][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5, 0.5, 1}};
  for (int v = 0; v < 5; ++v) {
    for (double c : points[v]) ply.Put("float", c);
    ply.Put("float", 0).Put("float", 0).Put("float", 1).Put("float", v / 4.0).Put("float", 1 - v / 4.0);
    ply.Put("uchar", 50 * v).Put("uchar", 200).Put("uchar", 10);
  }
  ply.Put("uchar", 4).Put("int", 0).Put("int", 1).Put("int", 2).Put("int", 3);
  ply.Put("uchar", 3).Put("int", 0).Put("int", 1).Put("int", 4);
  return ply.Bytes();
}

class OstrelOutOfMemory : public ::testing::TestWithParam<const char*> {};

}  // namespace

// From the first read of the input on, allocation k fails, for every k of
// the run (the reading, the scene's preparation, the writer and the error
// lines): the run is the one without the failure, or it ends with exit
// status 1 and one line that says out of memory, the earlier OUT as it was
// and no temporary file left.
TEST_P(OstrelOutOfMemory, EveryFailedAllocationFailsTheFileOrChangesNothing) {
  if (!kShimPath) GTEST_SKIP() << "the allocation fault shim is not built under the sanitizers";
  // "splats": the page of a Gaussian-splatting capture, whose splats it writes besides.
  const bool splats = GetParam() == std::string("splats");
  const std::string option = splats ? "--html" : GetParam();
  ScratchDir dir;
  const std::string model = dir.Write("model.ply",
                                      splats ? fixtures::Splats(PlyEncoding::LittleEndian) : Model()),
                    out = dir.Path("out"), report = dir.Path("count");
  std::vector<std::string> args = {option, out, model};
  if (option == "--png") args = {option, out, "--size", "24x16", model};
  auto run = [&](long k) {
    dir.Write("out", "previous");
    RunSettings settings;
    settings.environment = {std::string("LD_PRELOAD=") + kShimPath, "ALLOCFAULT_FILE=" + model,
                            "ALLOCFAULT_AT=" + std::to_string(k), "ALLOCFAULT_REPORT=" + report};
    return RunOstrel(args, settings);
  };
  const OstrelRun whole = run(0);
  ASSERT_EQ(whole.status, 0) << whole.err;
  const std::string written = ReadFileText(out);
  ASSERT_NE(written, "previous");
  const long made = std::stol(ReadFileText(report));
  ASSERT_GT(made, 10);
  int failed = 0;
  for (long k = 1; k <= made; ++k) {
    SCOPED_TRACE("allocation " + std::to_string(k) + " of " + std::to_string(made));
    const OstrelRun got = run(k);
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Root()))
      left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    ASSERT_EQ(left, (std::vector<std::string>{"count", "model.ply", "out"}));
    if (got.status == 0) {
      ASSERT_EQ(got.out, whole.out);
      ASSERT_EQ(got.err, whole.err);
      ASSERT_TRUE(ReadFileText(out) == written) << "the output differs";
      continue;
    }
    ++failed;
    ASSERT_EQ(got.status, 1) << got.err;
    const bool ofModel = got.err == "ostrel: " + model + ": out of memory\n";
    const bool ofOutput = got.err.rfind("ostrel: " + out + ": out of memory", 0) == 0 &&
                          std::count(got.err.begin(), got.err.end(), '\n') == 1;
    ASSERT_TRUE(ofModel || ofOutput) << got.err;
    ASSERT_TRUE(ReadFileText(out) == "previous") << "the earlier output was replaced";
    // What was echoed is what the whole run echoed, up to where it failed.
    ASSERT_EQ(whole.out.compare(0, got.out.size(), got.out), 0) << got.out;
  }
  EXPECT_GT(failed, 0);
}

INSTANTIATE_TEST_SUITE_P(EachWriter, OstrelOutOfMemory,
                         ::testing::Values("--obj", "--ply", "--png", "--html", "splats"),
                         [](const auto& info) {
                           return std::string(info.param + (info.param[0] == '-' ? 2 : 0));
                         });
