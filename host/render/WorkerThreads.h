// ostrel's renderer - running one piece of work on several threads at once.
#pragma once

#include <functional>

// Runs `work` on `threads` threads at once, the calling thread among them,
// and returns when all have returned. The work shares itself out (through
// an atomic counter, say), so a thread the system refuses to start only
// leaves more for the others. `threads` 0 means one per hardware thread.
// An exception that leaves `work` on any thread is held until every thread
// has returned, then thrown on the calling thread; when several threw, the
// first is thrown and the others dropped.
void RunOnThreads(unsigned threads, const std::function<void()>& work);

// The thread count RunOnThreads takes for 0.
unsigned HardwareThreads();
