// ostrel - the exit statuses of a run.
#pragma once

// Exit statuses of ostrel. With several files the worst one is the status:
// a failure outweighs a file cut short.
enum : int {
  EXIT_ALL_READ = 0,     // every file was read in full (or identified as PLY), every output written
  EXIT_SOME_FAILED = 1,  // a file was not PLY or could not be read, an output (standard output included)
                         // could not be written, or no add-on could be loaded
  EXIT_USAGE = 2,        // the command line was wrong; nothing was read
  EXIT_CUT_SHORT = 3,    // no failure, but a file ended inside its data: what was read in full was kept
};
