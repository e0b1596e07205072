// Tests - the fuzzer's harness over the saved regressions and the seed corpus.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fuzz/FuzzOneInput.h"

namespace {

namespace fs = std::filesystem;

// Every file of the folder but its README, in name order. Paths are kept as
// strings: GoogleTest prints a parameter, and a string prints as itself.
std::vector<std::string> Inputs(const char* folder) {
  std::vector<std::string> files;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
    if (entry.is_regular_file() && entry.path().filename() != "README.md")
      files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<std::string> AllInputs() {
  std::vector<std::string> files = Inputs(FUZZ_REGRESSIONS_DIR);
  const std::vector<std::string> seeds = Inputs(FUZZ_CORPUS_DIR);
  files.insert(files.end(), seeds.begin(), seeds.end());
  return files;
}

// "regressions_huge_list_count_ply": the folder and the file, as a test name.
std::string CaseName(const testing::TestParamInfo<std::string>& info) {
  const fs::path path(info.param);
  std::string name = path.parent_path().filename().string() + "_" + path.filename().string();
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

class FuzzInput : public testing::TestWithParam<std::string> {};

// A fault shows as a crash, a sanitizer report or the harness's own abort;
// the test reaching its end is the pass.
TEST_P(FuzzInput, ParsesWalksAndReleasesItsScene) {
  std::ifstream file(GetParam(), std::ios::binary);
  ASSERT_TRUE(file) << GetParam();
  const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  FuzzOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

INSTANTIATE_TEST_SUITE_P(Saved, FuzzInput, testing::ValuesIn(AllInputs()), CaseName);

// A moved folder would otherwise replay nothing and pass.
TEST(FuzzInputs, BothFoldersAreFound) {
  EXPECT_TRUE(fs::is_directory(FUZZ_REGRESSIONS_DIR)) << FUZZ_REGRESSIONS_DIR;
  EXPECT_FALSE(Inputs(FUZZ_CORPUS_DIR).empty()) << FUZZ_CORPUS_DIR;
}

}  // namespace
