// ostrel - the files a run writes, checked before anything is read.
#include "OutputCheck.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "AtomicFile.h"

namespace {

// Whether the two paths name one file: the same file when both exist, the
// same place when neither does. Links are followed first, so that a link to
// a file not made yet is that file.
bool SameFile(const std::string& pathA, const std::string& pathB) {
  const std::string a = WrittenPath(pathA), b = WrittenPath(pathB);
  struct stat first, second;
  const bool firstExists = ::stat(a.c_str(), &first) == 0, secondExists = ::stat(b.c_str(), &second) == 0;
  if (firstExists && secondExists) return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
  if (firstExists || secondExists) return false;
  std::error_code ignored;
  auto place = [&](const std::string& path) {
    return std::filesystem::weakly_canonical(std::filesystem::absolute(path, ignored), ignored);
  };
  return place(a) == place(b);
}

// Why the file at `path` cannot be written or created; empty when it can.
// The effective user's rights are the ones the write will have. A link is
// taken for the file it leads to, made or not.
std::string WhyNotWritable(const std::string& linkPath) {
  const std::string path = WrittenPath(linkPath);
  struct stat status;
  if (::stat(path.c_str(), &status) == 0) {
    if (S_ISDIR(status.st_mode)) return std::strerror(EISDIR);
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0 ? "" : std::strerror(errno);
  }
  if (errno != ENOENT) return std::strerror(errno);
  // A new file: its folder must exist and take new entries.
  std::string folder = std::filesystem::path(path).parent_path().string();
  if (folder.empty()) folder = ".";
  if (::stat(folder.c_str(), &status) != 0) return std::strerror(errno);
  if (!S_ISDIR(status.st_mode)) return std::strerror(ENOTDIR);
  return ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0 ? "" : std::strerror(errno);
}

}  // namespace

std::vector<OutputProblem> OverlappingOutputs(const std::vector<HostOutput>& outputs,
                                              const std::vector<std::string>& files) {
  std::vector<OutputProblem> problems;
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    const HostOutput& output = outputs[i];
    for (const std::string& file : files)
      // "-" reads standard input, which no output can write over.
      if (file != "-" && SameFile(output.path, file)) {
        problems.push_back(
            {output.option, "'" + output.path + "' would overwrite the input FILE '" + file + "'"});
        break;
      }
    for (std::size_t j = 0; j < i; ++j)
      if (SameFile(output.path, outputs[j].path)) {
        problems.push_back(
            {output.option, "'" + output.path + "' is the OUT of " + outputs[j].option + " too"});
        break;
      }
  }
  return problems;
}

std::vector<OutputProblem> UnwritableOutputs(const std::vector<HostOutput>& outputs) {
  std::vector<OutputProblem> problems;
  for (const HostOutput& output : outputs)
    if (std::string reason = WhyNotWritable(output.path); !reason.empty())
      problems.push_back({output.path, reason});
  return problems;
}
