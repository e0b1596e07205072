// ostrel - standard output taken for one document (the --json report, an OUT of "-"), away from stray lines.
#pragma once

#include <cstdio>

// Moves standard output to a stream of its own and points descriptor 1 at
// standard error, so that text printed straight to stdout by an add-on (the
// reader's "*** error" lines) cannot land inside the document the run
// writes there. Returns the stream that now reaches the old standard
// output; stdout itself when it cannot be moved (then nothing changed).
// The stream stays open until the process exits.
std::FILE* TakeStandardOutput();
