// Tests - what the code under test writes straight to standard output, kept in a scratch file.
#pragma once

#include <cstdio>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

// Sends file descriptor 1 to an unlinked scratch file from construction until
// Text(), which restores it and gives everything written in between.
class CapturedStdout {
public:
  CapturedStdout() : file(std::tmpfile()) {
    std::fflush(stdout);
    saved = ::dup(STDOUT_FILENO);
    if (!file || saved < 0 || ::dup2(::fileno(file), STDOUT_FILENO) < 0) ADD_FAILURE() << "cannot capture stdout";
  }
  ~CapturedStdout() {
    Restore();
    if (file) std::fclose(file);
  }
  CapturedStdout(const CapturedStdout&) = delete;
  CapturedStdout& operator=(const CapturedStdout&) = delete;

  std::string Text() {
    Restore();
    std::string text;
    if (!file) return text;
    std::rewind(file);
    char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) text.append(chunk, n);
    return text;
  }

private:
  void Restore() {
    if (saved < 0) return;
    std::fflush(stdout);
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    saved = -1;
  }

  std::FILE* file;
  int saved = -1;
};
