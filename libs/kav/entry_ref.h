// Parser framework - a reference to an input file, named by its path.
#pragma once

#include <string>

// Names a file by path. The leaf name (the part after the last '/') is the
// input's name as the lexer reports it.
struct entry_ref {
  std::string path;

  entry_ref() = default;
  explicit entry_ref(const char* filePath) : path(filePath ? filePath : "") {}
  explicit entry_ref(std::string filePath) : path(std::move(filePath)) {}

  // "-" names the process's standard input, as on a command line; a file
  // named so is "./-".
  bool IsStandardInput() const { return path == "-"; }

  // The file name without its directories; the whole path when it has no '/'.
  const char* LeafName() const {
    std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? path.c_str() : path.c_str() + slash + 1;
  }
};
