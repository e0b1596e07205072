// ostrel - an output file replaced whole: written beside it under a temporary name, renamed over it once
// complete.
#pragma once

#include <cstdio>
#include <string>

// The file a write to `path` lands in: `path` itself when it leads to a
// file (the system follows its links); for a link to a file that does not
// exist yet, which writing through it creates, that file's path. `path`
// again when the links go round or deeper than the system follows.
std::string WrittenPath(const std::string& path);

// An output that is either replaced whole or left as it was. Open creates a
// temporary file in the folder of the file `path` is written to (its links
// followed), Commit flushes it to the disk and renames it over that file;
// a file not committed (a write that failed, memory that ran out) is
// removed when the object goes, and the previous file is untouched.
//
// The new file has the permissions of the file it replaces, or, for a new
// one, those fopen would give it (0666 less the umask). An output that is
// not a regular file (a device such as /dev/null, a pipe) or is named
// under /dev or /proc (/dev/stdout) cannot be renamed over: it is written
// in place, as is a file whose folder takes no new entries while the file
// itself may be written.
class AtomicFile {
public:
  AtomicFile() = default;
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Creates the temporary file (or opens the output in place, see above);
  // false, with errno set, when it cannot be.
  bool Open(const std::string& path);
  // The stream to write to; null before a successful Open.
  std::FILE* Stream() const { return stream; }
  // Flushes and closes the stream and puts the file in place; false, with
  // errno set and the temporary removed, when any of that fails.
  bool Commit();
  // Closes the stream and removes the temporary without touching the output.
  void Abandon();

private:
  std::FILE* stream = nullptr;
  std::string target;     // the file replaced
  std::string temporary;  // empty when written in place
};
