// Body reader tests - a fixture with a scratch file: a fresh folder for each test, removed after it.
#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

// `path` names one file in a folder of the test's own; WriteFile puts bytes
// in it, and the folder and the file go when the test ends. The file is
// named as the tests' memory inputs are ("memory.ply"), so that a parse from
// the file and one from memory print the same summary.
class ScratchFileTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "scratch-XXXXXX";
    ASSERT_NE(::mkdtemp(&pattern[0]), nullptr) << std::strerror(errno);
    dir = pattern;
    path = dir + "/memory.ply";
  }
  void TearDown() override {
    ::unlink(path.c_str());
    ::rmdir(dir.c_str());
  }

  void WriteFile(const std::string& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    std::fclose(file);
  }

  std::string dir, path;
};
