// ostrel's renderer - running one piece of work on several threads at once.
#pragma once

#include <functional>

// Runs `work` on `threads` threads at once, the calling thread among them,
// and returns when all have returned. The work shares itself out (through
// an atomic counter, say), so a thread the system refuses to start only
// leaves more for the others. `threads` 0 means one per hardware thread.
void RunOnThreads(unsigned threads, const std::function<void()>& work);

// The thread count RunOnThreads takes for 0.
unsigned HardwareThreads();
