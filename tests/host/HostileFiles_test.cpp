// Tests - ostrel handed paths that are no regular files: refused at once, the next file still read.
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

const NonRegularCase nonRegularCases[] = {
    {"FifoWithoutWriter", "$DIR/pipe.ply", "not a regular file"},
    // A writer holds the pipe open with a whole model in it: reading it would
    // never see the end.
    {"FifoHoldingAModel", "$DIR/held.ply", "not a regular file"},
    {"DevZero", "/dev/zero", "not a regular file"},
    {"DevNull", "/dev/null", "not a regular file"},
    {"LinkToDevZero", "$DIR/zero.ply", "not a regular file"},
    {"Socket", "$DIR/socket.ply", "No such device or address"},
};

class OstrelNonRegularFile : public testing::TestWithParam<NonRegularCase> {
protected:
  void SetUp() override {
    ASSERT_EQ(::mkfifo(dir.Path("pipe.ply").c_str(), 0600), 0) << std::strerror(errno);
    ASSERT_EQ(::mkfifo(dir.Path("held.ply").c_str(), 0600), 0) << std::strerror(errno);
    // Read and write: the open neither waits for a reader nor leaves the
    // pipe without a writer.
    writer = ::open(dir.Path("held.ply").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(writer, 0) << std::strerror(errno);
    const std::string cube = ReadFileText(Example("cube.ply"));
    ASSERT_EQ(::write(writer, cube.data(), cube.size()), ssize_t(cube.size()));
    ASSERT_EQ(::symlink("/dev/zero", dir.Path("zero.ply").c_str()), 0) << std::strerror(errno);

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
  void TearDown() override {
    if (writer >= 0) ::close(writer);
  }

  ScratchDir dir;
  int writer = -1;
};

TEST_P(OstrelNonRegularFile, IsRefusedAtOnceAndTheNextFileIsRead) {
  const std::string path = Substitute(GetParam().path, {{"$DIR", dir.Root()}});
  const std::string error = "ostrel: " + path + ": " + GetParam().reason + "\n";

  OstrelRun read = RunOstrelWithinLimit({path, Example("cube.ply")});
  EXPECT_EQ(read.out, CubeEcho("ascii", "cube.ply"));
  EXPECT_EQ(read.err, error);
  EXPECT_EQ(read.status, 1);

  OstrelRun identified = RunOstrelWithinLimit({"--identify", path, Example("cube_le.ply")});
  EXPECT_EQ(identified.out, Example("cube_le.ply") + ": ply\n");
  EXPECT_EQ(identified.err, error);
  EXPECT_EQ(identified.status, 1);
}

INSTANTIATE_TEST_SUITE_P(Paths, OstrelNonRegularFile, testing::ValuesIn(nonRegularCases),
                         [](const testing::TestParamInfo<NonRegularCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
