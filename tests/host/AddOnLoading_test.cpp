// Tests - ostrel's add-ons: those installed with it (lib/ostrel/add-ons), --add-ons and --add-on PATH.
#include <filesystem>
#include <link.h>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RunOstrel.h"
#include "SampleEcho.h"

namespace {

// The listing of --add-ons: per add-on its path, then its name, description
// and number, indented.
void ExpectListing(const std::string& out, const std::vector<std::string>& paths) {
  std::istringstream text(out);
  std::vector<std::string> lines;
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 4 * paths.size()) << out;
  ASSERT_EQ(out.back(), '\n');
  for (std::size_t i = 0; i < paths.size(); ++i) {
    EXPECT_EQ(lines[4 * i], paths[i]);
    EXPECT_EQ(lines[4 * i + 1], "  name: Ply Ostrel add-on");
    EXPECT_EQ(lines[4 * i + 2].rfind("  description: Ply Polygon File Format v1.0 add-on v1.0", 0), 0u)
        << lines[4 * i + 2];
    EXPECT_EQ(lines[4 * i + 3], "  number: 100");
  }
}

// One error line about the subject, whatever the system's loader says, and
// naming the subject once.
void ExpectOneErrorAbout(const std::string& err, const std::string& subject) {
  const std::string prefix = "ostrel: " + subject + ": ";
  EXPECT_EQ(err.rfind(prefix, 0), 0u) << err;
  EXPECT_NE(err.find(subject + ": ", prefix.size()), prefix.size()) << err;
  EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
}

std::string Directory(const std::string& path) { return std::filesystem::path(path).parent_path().string(); }

// A shared object every process has loaded and no parser add-on: the C library.
std::string CLibraryPath() {
  std::string found;
  ::dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* data) {
        std::string name = info->dlpi_name ? info->dlpi_name : "";
        if (std::filesystem::path(name).filename().string().rfind("libc.so", 0) != 0) return 0;
        *static_cast<std::string*>(data) = name;
        return 1;
      },
      &found);
  return found;
}

TEST(OstrelAddOns, ListsTheInstalledPlyAddOnInsteadOfReading) {
  // The host finds its add-on folder through its own resolved path.
  const std::string installed = std::filesystem::canonical(APLY_PATH).string();
  for (const auto& args : std::vector<std::vector<std::string>>{{"--add-ons"}, {"--add-ons", Example("cube.ply")}}) {
    SCOPED_TRACE(args.size() == 1 ? "alone" : "with a file");
    OstrelRun run = RunOstrel(args);
    ExpectListing(run.out, {installed});
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
  }
}

TEST(OstrelAddOns, NamedAddOnReplacesTheInstalledOnes) {
  OstrelRun listed = RunOstrel({"--add-on", APLY_PATH, "--add-ons"});
  ExpectListing(listed.out, {APLY_PATH});
  EXPECT_EQ(listed.err, "");
  EXPECT_EQ(listed.status, 0);

  OstrelRun read = RunOstrel({Example("cube_be.ply"), "--add-on", APLY_PATH});
  EXPECT_EQ(read.out, CubeEcho("bin big endian", "cube_be.ply"));
  EXPECT_EQ(read.err, "");
  EXPECT_EQ(read.status, 0);
}

// `--add-on` takes one path: the words after it stay files.
TEST(OstrelAddOns, NamedAddOnBeforeTheFilesLeavesThemFiles) {
  for (const auto& args : std::vector<std::vector<std::string>>{{"--add-on", APLY_PATH, Example("cube.ply")},
                                                                 {std::string("--add-on=") + APLY_PATH,
                                                                  Example("cube.ply")}}) {
    SCOPED_TRACE(args[0]);
    OstrelRun run = RunOstrel(args);
    EXPECT_EQ(run.out, CubeEcho("ascii", "cube.ply"));
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
  }
}

TEST(OstrelAddOns, BareAddOnNameIsAFileInTheWorkingDirectory) {
  RunSettings beside;
  beside.workingDirectory = Directory(APLY_PATH);
  OstrelRun found = RunOstrel({Example("cube.ply"), "--add-on", "aPly.so"}, beside);
  EXPECT_EQ(found.out, CubeEcho("ascii", "cube.ply"));
  EXPECT_EQ(found.err, "");
  EXPECT_EQ(found.status, 0);

  // Not looked up on the library path, even where the loader would find it.
  ScratchDir dir;
  RunSettings elsewhere;
  elsewhere.workingDirectory = dir.Root();
  elsewhere.environment = {"LD_LIBRARY_PATH=" + Directory(APLY_PATH)};
  OstrelRun missed = RunOstrel({Example("cube.ply"), "--add-on", "aPly.so"}, elsewhere);
  EXPECT_EQ(missed.out, "");
  ExpectOneErrorAbout(missed.err, "aPly.so");
  EXPECT_EQ(missed.status, 1);
}

// A named add-on that does not load. "$DIR" stands for the test's scratch
// directory, "$LIBC" for the C library's path.
struct LoadFailure {
  const char* name;
  std::vector<std::string> addOns;
  std::string subject;  // the path the error line names
  std::string reason;   // the reason word for word; empty where the system's loader words it
};

void PrintTo(const LoadFailure& c, std::ostream* os) { *os << c.name; }

class OstrelAddOnFailure : public testing::TestWithParam<LoadFailure> {};

TEST_P(OstrelAddOnFailure, ReadsNothingAndExitsOne) {
  const LoadFailure& c = GetParam();
  ScratchDir dir;
  dir.Write("notes.so", "a text file named like a shared object\n");
  const std::string libc = CLibraryPath();
  ASSERT_NE(libc, "");
  auto fill = [&](const std::string& text) { return Substitute(text, {{"$DIR", dir.Root()}, {"$LIBC", libc}}); };

  std::vector<std::string> args = {Example("cube.ply")};
  for (const std::string& addOn : c.addOns) {
    args.push_back("--add-on");
    args.push_back(fill(addOn));
  }
  OstrelRun run = RunOstrel(args);
  EXPECT_EQ(run.out, "");
  if (c.reason.empty())
    ExpectOneErrorAbout(run.err, fill(c.subject));
  else
    EXPECT_EQ(run.err, "ostrel: " + fill(c.subject) + ": " + c.reason + "\n");
  EXPECT_EQ(run.status, 1);
}

INSTANTIATE_TEST_SUITE_P(
    NamedOnTheCommandLine, OstrelAddOnFailure,
    testing::Values(LoadFailure{"TextFile", {"$DIR/notes.so"}, "$DIR/notes.so", ""},
                    LoadFailure{"MissingFile", {"$DIR/missing.so"}, "$DIR/missing.so", ""},
                    LoadFailure{"Directory", {"$DIR"}, "$DIR", ""},
                    LoadFailure{"LibraryWithoutTheEntry", {"$LIBC"}, "$LIBC",
                                "not a parser add-on (it lacks kav_add_on_identity)"},
                    // One that loads does not excuse one that does not.
                    LoadFailure{"GoodThenBad", {APLY_PATH, "$DIR/notes.so"}, "$DIR/notes.so", ""}),
    [](const testing::TestParamInfo<LoadFailure>& info) { return std::string(info.param.name); });

// A copy of ostrel in bin/ of a scratch prefix, so that the add-on folder
// it looks in (lib/ostrel/add-ons once installed) is the test's to fill.
class OstrelInstalledAddOns : public testing::Test {
protected:
  void SetUp() override {
    dir.MakeDirectory("bin");
    const std::string root = std::filesystem::canonical(dir.Root()).string();
    settings.program = root + "/bin/ostrel";
    std::filesystem::copy_file(OSTREL_PATH, settings.program);
    std::filesystem::permissions(settings.program, std::filesystem::perms::owner_all);
    folder = (std::filesystem::path("bin") / OSTREL_ADD_ONS_FROM_BIN).lexically_normal().string();
    addOns = root + "/" + folder;
    // The copy loads the package's libraries by its run path, from the
    // folder two above its add-on folder, as the built host does: links to
    // the built ones go there.
    const auto libraries = [](const std::filesystem::path& bin) {
      return (bin / OSTREL_ADD_ONS_FROM_BIN / ".." / "..").lexically_normal();
    };
    const std::filesystem::path built = libraries(std::filesystem::path(OSTREL_PATH).parent_path());
    const std::filesystem::path copied = libraries(root + "/bin");
    std::filesystem::create_directories(copied);
    for (const auto& entry : std::filesystem::directory_iterator(built)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("lib", 0) == 0 && name.find(".so.") != std::string::npos)
        std::filesystem::create_symlink(entry.path(), copied / name);
    }
  }

  ScratchDir dir;
  std::string folder;  // the folder the copy loads its add-ons from, in the scratch directory
  std::string addOns;  // the same as a full path
  RunSettings settings;
};

TEST_F(OstrelInstalledAddOns, NoAddOnDirectoryReadsNothing) {
  OstrelRun run = RunOstrel({Example("cube.ply")}, settings);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "ostrel: " + addOns + ": No such file or directory\n");
  EXPECT_EQ(run.status, 1);
}

TEST_F(OstrelInstalledAddOns, DirectoryWithoutSharedObjectsReadsNothing) {
  dir.MakeDirectory(folder);
  dir.Write(folder + "/README", "add-ons go here\n");
  dir.Write(folder + "/aPly.so.txt", "");
  OstrelRun run = RunOstrel({Example("cube.ply")}, settings);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "ostrel: " + addOns + ": no add-on installed\n");
  EXPECT_EQ(run.status, 1);
}

TEST_F(OstrelInstalledAddOns, BrokenAddOnIsReportedAndPassedBy) {
  dir.MakeDirectory(folder);
  std::filesystem::create_symlink(APLY_PATH, addOns + "/aPly.so");
  dir.Write(folder + "/0-broken.so", "not an add-on\n");
  dir.Write(folder + "/notes.txt", "not an add-on either, and not named like one\n");

  OstrelRun read = RunOstrel({Example("cube.ply")}, settings);
  EXPECT_EQ(read.out, CubeEcho("ascii", "cube.ply"));
  ExpectOneErrorAbout(read.err, addOns + "/0-broken.so");
  EXPECT_EQ(read.status, 0);

  OstrelRun listed = RunOstrel({"--add-ons"}, settings);
  ExpectListing(listed.out, {addOns + "/aPly.so"});
  ExpectOneErrorAbout(listed.err, addOns + "/0-broken.so");
  EXPECT_EQ(listed.status, 0);
}

}  // namespace
