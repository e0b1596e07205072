// Tests - ostrel handed paths that are no regular files and hold no model: refused at once, the next file
// still read.
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <ostream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "RunOstrel.h"
#include "SampleEcho.h"

namespace {

// Runs ostrel under timeout(1): a host that waited for a pipe's writer or
// read a device that never ends fails with timeout's status 124 instead of
// holding up the suite.
OstrelRun RunOstrelWithinLimit(std::vector<std::string> args) {
  RunSettings settings;
  settings.program = "/usr/bin/timeout";
  args.insert(args.begin(), {"--kill-after=2", "10", OSTREL_PATH});
  return RunOstrel(args, settings);
}

// "$DIR" stands for the test's scratch directory.
struct NonRegularCase {
  const char* name;
  const char* path;
  const char* reason;
};

void PrintTo(const NonRegularCase& c, std::ostream* os) { *os << c.name; }

// Pipes, FIFOs and devices are read (StreamedInput_test.cpp); an empty one
// holds no model.
const NonRegularCase nonRegularCases[] = {
    {"DevNull", "/dev/null", "not a PLY file"},
    {"LinkToDevNull", "$DIR/null.ply", "not a PLY file"},
    {"Socket", "$DIR/socket.ply", "No such device or address"},
};

class OstrelNonRegularFile : public testing::TestWithParam<NonRegularCase> {
protected:
  void SetUp() override {
    ASSERT_EQ(::symlink("/dev/null", dir.Path("null.ply").c_str()), 0) << std::strerror(errno);

    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(socket, 0) << std::strerror(errno);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = dir.Path("socket.ply");
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    const bool bound = ::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(socket);
    ASSERT_TRUE(bound) << std::strerror(errno);
  }
  ScratchDir dir;
};

TEST_P(OstrelNonRegularFile, IsRefusedAtOnceAndTheNextFileIsRead) {
  const std::string path = Substitute(GetParam().path, {{"$DIR", dir.Root()}});
  const std::string error = "ostrel: " + path + ": " + GetParam().reason + "\n";

  OstrelRun read = RunOstrelWithinLimit({path, Example("cube.ply")});
  EXPECT_EQ(read.out, CubeEcho("ascii", "cube.ply"));
  EXPECT_EQ(read.err, error);
  EXPECT_EQ(read.status, 1);

  // What opens but holds no model is an answer of --identify, not an error.
  const bool opened = std::string(GetParam().reason) == "not a PLY file";
  OstrelRun identified = RunOstrelWithinLimit({"--identify", path, Example("cube_le.ply")});
  EXPECT_EQ(identified.out, (opened ? path + ": not ply\n" : "") + Example("cube_le.ply") + ": ply\n");
  EXPECT_EQ(identified.err, opened ? "" : error);
  EXPECT_EQ(identified.status, 1);
}

INSTANTIATE_TEST_SUITE_P(Paths, OstrelNonRegularFile, testing::ValuesIn(nonRegularCases),
                         [](const testing::TestParamInfo<NonRegularCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
