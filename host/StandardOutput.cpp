// ostrel - standard output taken for one document (the --json report, an OUT of "-"), away from stray lines.
#include "StandardOutput.h"

#include <fcntl.h>
#include <unistd.h>

std::FILE* TakeStandardOutput() {
  std::fflush(stdout);
  const int document = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  if (document < 0) return stdout;
  std::FILE* stream = ::fdopen(document, "wb");
  if (!stream || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
    if (stream)
      std::fclose(stream);
    else
      ::close(document);
    return stdout;
  }
  return stream;
}
