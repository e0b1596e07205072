// ostrel - the command-line host: reads PLY files through the reader and echoes what it reads.
#include <cstdio>
#include <cstring>

#include "KAVtextBufferedOutput.h"
#include "reader/ParserPly.h"

namespace {

// Exit statuses.
enum { EXIT_ALL_READ = 0, EXIT_SOME_FAILED = 1, EXIT_USAGE = 2 };

const char usage[] =
    "usage: ostrel FILE...\n"
    "Reads each PLY file and echoes its header as it is read.\n"
    "Exit status: 0 when every file was read, 1 when any was not PLY or could\n"
    "not be opened, 2 for a usage error.\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs(usage, stderr);
    return EXIT_USAGE;
  }
  if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    std::fputs(usage, stdout);
    return EXIT_ALL_READ;
  }
  KAVtextBufferedOutput output(stdout);
  int status = EXIT_ALL_READ;
  for (int i = 1; i < argc; ++i) {
    ParserPly reader(&output);
    if (reader.SetInput(entry_ref(argv[i]), 0) != 0) {
      output.Flush();
      std::fprintf(stderr, "ostrel: %s: %s\n", argv[i], reader.InputError());
      status = EXIT_SOME_FAILED;
      continue;
    }
    if (reader.ParseFile() != STATUS_OK) {
      output.Flush();
      std::fprintf(stderr, "ostrel: %s: not a PLY file\n", argv[i]);
      status = EXIT_SOME_FAILED;
    }
  }
  output.Flush();
  return status;
}
