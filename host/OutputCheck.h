// ostrel - the files a run writes, checked before anything is read.
#pragma once

#include <string>
#include <vector>

#include "Host.h"

// Why an output cannot be written: what the error line names, and the reason.
struct OutputProblem {
  std::string subject;
  std::string reason;
};

// Outputs the command line must not ask for: one that is one of the input
// files, or that another output writes too. Paths are compared as files, so
// "./a.ply" is "a.ply"; paths of files that do not exist, by where they
// would be. One problem per such output, named by its option.
std::vector<OutputProblem> OverlappingOutputs(const std::vector<HostOutput>& outputs,
                                              const std::vector<std::string>& files);

// Outputs that cannot be created or written: a folder missing or in the way,
// no permission, a read-only file system. Checked without creating, opening
// or changing anything; one problem per output, named by its path.
std::vector<OutputProblem> UnwritableOutputs(const std::vector<HostOutput>& outputs);
