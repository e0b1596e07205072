// Tests - outputs replaced whole: the temporary beside the file, its rename, its removal, links and devices.
#include "AtomicFile.h"

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "RunOstrel.h"

namespace {

// The names in the folder, "." and ".." left out.
std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

mode_t ModeOf(const std::string& path) {
  struct stat status;
  return ::stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

bool Write(AtomicFile& file, const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), file.Stream()) == text.size();
}

}  // namespace

// Until the commit the old file is whole and the new bytes lie in a hidden
// temporary beside it; after it only the new file is there.
TEST(AtomicFile, ReplacesTheFileOnlyOnceCommitted) {
  ScratchDir dir;
  const std::string out = dir.Write("out.obj", "previous");
  AtomicFile file;
  ASSERT_TRUE(file.Open(out)) << std::strerror(errno);
  ASSERT_TRUE(Write(file, "new bytes"));
  EXPECT_EQ(ReadFileText(out), "previous");
  const std::vector<std::string> during = Entries(dir.Root());
  ASSERT_EQ(during.size(), 2u);
  EXPECT_EQ(during[0].rfind(".out.obj.", 0), 0u) << during[0];
  ASSERT_TRUE(file.Commit()) << std::strerror(errno);
  EXPECT_EQ(ReadFileText(out), "new bytes");
  EXPECT_EQ(Entries(dir.Root()), std::vector<std::string>{"out.obj"});
}

// A file abandoned, or dropped without a commit (as when an exception
// leaves the writer), leaves the old file, or none, and no temporary.
TEST(AtomicFile, AFileNotCommittedLeavesNothingBehind) {
  ScratchDir dir;
  const std::string old = dir.Write("old.png", "previous"), fresh = dir.Path("fresh.png");
  {
    AtomicFile file;
    ASSERT_TRUE(file.Open(old));
    ASSERT_TRUE(Write(file, "half"));
    file.Abandon();
    EXPECT_FALSE(file.Commit());
  }
  {
    AtomicFile file;
    ASSERT_TRUE(file.Open(fresh));
    ASSERT_TRUE(Write(file, "half"));
  }
  EXPECT_EQ(ReadFileText(old), "previous");
  EXPECT_EQ(Entries(dir.Root()), std::vector<std::string>{"old.png"});
}

// A new file gets what fopen would give it, the umask taken off; a file
// replaced keeps its permissions.
TEST(AtomicFile, PermissionsAreThoseOfANormalWrite) {
  ScratchDir dir;
  const mode_t mask = ::umask(027);
  const std::string fresh = dir.Path("fresh.ply"), kept = dir.Write("kept.ply", "previous");
  ::chmod(kept.c_str(), 0604);
  for (const std::string& path : {fresh, kept}) {
    AtomicFile file;
    ASSERT_TRUE(file.Open(path));
    ASSERT_TRUE(Write(file, "bytes"));
    ASSERT_TRUE(file.Commit());
  }
  ::umask(mask);
  EXPECT_EQ(ModeOf(fresh), mode_t(0640));
  EXPECT_EQ(ModeOf(kept), mode_t(0604));
}

// A link is written through, dangling or not, and stays a link; a device
// is written in place.
TEST(AtomicFile, LinksAreWrittenThroughAndDevicesInPlace) {
  ScratchDir dir;
  dir.MakeDirectory("sub");
  const std::string target = dir.Write("model.obj", "previous");
  std::filesystem::create_symlink("model.obj", dir.Path("alias.obj"));
  std::filesystem::create_symlink("../made.obj", dir.Path("sub/dangling.obj"));
  EXPECT_EQ(WrittenPath(dir.Path("sub/dangling.obj")), dir.Path("sub/../made.obj"));
  EXPECT_EQ(WrittenPath(dir.Path("alias.obj")), dir.Path("alias.obj"));
  for (const char* link : {"alias.obj", "sub/dangling.obj"}) {
    SCOPED_TRACE(link);
    AtomicFile file;
    ASSERT_TRUE(file.Open(dir.Path(link)));
    ASSERT_TRUE(Write(file, link));
    ASSERT_TRUE(file.Commit());
    EXPECT_TRUE(std::filesystem::is_symlink(dir.Path(link)));
    EXPECT_EQ(ReadFileText(dir.Path(link)), link);
  }
  EXPECT_EQ(ReadFileText(target), "alias.obj");
  EXPECT_EQ(ReadFileText(dir.Path("made.obj")), "sub/dangling.obj");

  AtomicFile null;
  ASSERT_TRUE(null.Open("/dev/null"));
  ASSERT_TRUE(Write(null, "gone"));
  ASSERT_TRUE(null.Commit());
  struct stat status;
  ASSERT_EQ(::stat("/dev/null", &status), 0);
  EXPECT_TRUE(S_ISCHR(status.st_mode));

  // A file open on a descriptor, named as /dev/stdout names one: the file
  // behind the descriptor is written, not replaced.
  const std::string opened = dir.Write("opened.obj", "previous");
  const int fd = ::open(opened.c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  struct stat before, after;
  ASSERT_EQ(::fstat(fd, &before), 0);
  AtomicFile stream;
  ASSERT_TRUE(stream.Open("/dev/fd/" + std::to_string(fd)));
  ASSERT_TRUE(Write(stream, "through the descriptor"));
  ASSERT_TRUE(stream.Commit());
  ASSERT_EQ(::stat(opened.c_str(), &after), 0);
  ::close(fd);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(ReadFileText(opened), "through the descriptor");
}

// A folder that is not there fails the open with its reason, and /dev/full
// fails the commit.
TEST(AtomicFile, FailuresSayWhy) {
  ScratchDir dir;
  AtomicFile missing;
  errno = 0;
  EXPECT_FALSE(missing.Open(dir.Path("none/out.obj")));
  EXPECT_EQ(errno, ENOENT);
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  AtomicFile full;
  ASSERT_TRUE(full.Open("/dev/full"));
  ASSERT_TRUE(Write(full, "bytes"));
  errno = 0;
  EXPECT_FALSE(full.Commit());
  EXPECT_EQ(errno, ENOSPC);
}
