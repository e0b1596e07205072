// Tests - the PLY files below a folder, for the tests that take every PLY file they can find.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

// Appends the paths of the regular files named *.ply anywhere below
// `directory`; a folder that is missing or cannot be read adds nothing.
inline void AddPlyFilesUnder(const std::string& directory, std::vector<std::string>& files) {
  std::error_code error;
  for (std::filesystem::recursive_directory_iterator it(directory, error), end; !error && it != end;
       it.increment(error))
    if (it->is_regular_file() && it->path().extension() == ".ply") files.push_back(it->path().string());
}
