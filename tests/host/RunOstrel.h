// Tests - runs the built ostrel as a user does, without a shell, and keeps what it printed; scratch directories.
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

extern char** environ;

// What one run printed and how it ended.
struct OstrelRun {
  int status = -1;  // the exit status; 128 + the signal number when a signal ended the run
  std::string out;  // all of standard output
  std::string err;  // all of standard error
};

struct RunSettings {
  std::string program = OSTREL_PATH;
  std::string workingDirectory;          // empty: the test's own
  std::vector<std::string> environment;  // "NAME=value" entries set on top of the test's environment
};

namespace ostrel_test {

// All of a descriptor's file from its first byte.
inline std::string ReadAll(int fd) {
  std::string text;
  char chunk[4096];
  if (::lseek(fd, 0, SEEK_SET) != 0) return text;
  for (;;) {
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(chunk, std::size_t(n));
  }
  return text;
}

}  // namespace ostrel_test

// Runs the program with these arguments, standard input from /dev/null and
// both output streams kept in unlinked temporary files (a pipe could fill up
// while the test waits). Each argument reaches the program as one word, spaces
// and all.
inline OstrelRun RunOstrel(const std::vector<std::string>& args, const RunSettings& settings = RunSettings()) {
  OstrelRun run;
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(settings.program.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  // The test's environment, less the names the settings give a value of their own.
  std::vector<std::string> overrides = settings.environment;
  std::vector<char*> envp;
  for (char** entry = environ; *entry; ++entry) {
    bool replaced = false;
    for (const std::string& setting : overrides) {
      std::string::size_type equals = setting.find('=');
      if (equals != std::string::npos && std::strncmp(*entry, setting.c_str(), equals + 1) == 0) replaced = true;
    }
    if (!replaced) envp.push_back(*entry);
  }
  for (std::string& setting : overrides) envp.push_back(setting.data());
  envp.push_back(nullptr);

  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  int input = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (!out || !err || input < 0) {
    ADD_FAILURE() << "cannot make the files for the run's output: " << std::strerror(errno);
  } else {
    // Only async-signal-safe calls between fork and exec.
    const char* directory = settings.workingDirectory.empty() ? nullptr : settings.workingDirectory.c_str();
    pid_t pid = ::fork();
    if (pid == 0) {
      if (::dup2(input, STDIN_FILENO) < 0 || ::dup2(::fileno(out), STDOUT_FILENO) < 0 ||
          ::dup2(::fileno(err), STDERR_FILENO) < 0 || (directory && ::chdir(directory) != 0))
        ::_exit(126);
      ::execve(argv[0], argv.data(), envp.data());
      ::_exit(127);
    }
    if (pid < 0) {
      ADD_FAILURE() << "fork: " << std::strerror(errno);
    } else {
      int wait = 0;
      while (::waitpid(pid, &wait, 0) < 0 && errno == EINTR) {
      }
      run.status = WIFEXITED(wait) ? WEXITSTATUS(wait) : 128 + WTERMSIG(wait);
      run.out = ostrel_test::ReadAll(::fileno(out));
      run.err = ostrel_test::ReadAll(::fileno(err));
    }
  }
  if (out) std::fclose(out);
  if (err) std::fclose(err);
  if (input >= 0) ::close(input);
  return run;
}

// A directory of its own for one test, under the system's temporary directory,
// removed with everything in it at the end. Tests run in parallel, so no two
// share a path.
class ScratchDir {
public:
  ScratchDir() {
    std::string name = (std::filesystem::temp_directory_path() / "ostrel-host-XXXXXX").string();
    if (::mkdtemp(name.data()))
      root = name;
    else
      ADD_FAILURE() << "mkdtemp: " << std::strerror(errno);
  }
  ~ScratchDir() {
    std::error_code ignored;
    if (!root.empty()) std::filesystem::remove_all(root, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& Root() const { return root; }
  std::string Path(const std::string& name) const { return root + "/" + name; }

  // Writes the bytes as the file `name`; returns its path.
  std::string Write(const std::string& name, const std::string& bytes) const {
    std::string path = Path(name);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), std::streamsize(bytes.size()));
    if (!file.flush()) ADD_FAILURE() << "cannot write " << path;
    return path;
  }

  std::string MakeDirectory(const std::string& name) const {
    std::string path = Path(name);
    std::error_code error;
    if (!std::filesystem::create_directories(path, error) && error) ADD_FAILURE() << path << ": " << error.message();
    return path;
  }

private:
  std::string root;
};

// The whole file, or an empty string when it cannot be read.
inline std::string ReadFileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

inline bool FileExists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// Replaces every "$NAME" key in the text with its value, for tables whose
// paths are known only once the test has its scratch directory.
inline std::string Substitute(std::string text, const std::vector<std::pair<std::string, std::string>>& keys) {
  for (const auto& [key, value] : keys)
    for (std::string::size_type at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
      text.replace(at, key.size(), value);
  return text;
}
