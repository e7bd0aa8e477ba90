// How the POSIX host writes its output: the console's to standard error, the version line to
// standard output, and, from a signal's handler, the reset that gives a terminal its colours
// back.
#pragma once

#include <cstddef>

// Whether `fd` takes output. Without `wait`: true only when a write of a few bytes would not
// have to wait now, so a handler never waits on a terminal held by Ctrl-S or a pipe nobody
// reads. With `wait`: returns once it takes output again, however long that takes (a signal
// still ends the run meanwhile). False where it cannot be asked. Async-signal-safe.
bool TakesOutput(int fd, bool wait);

// All of `bytes` to `fd`, in as many writes as it takes; false when one fails (closed, full, or
// a pipe nobody reads: SIGPIPE is ignored). A descriptor that another program left non-blocking
// gives EAGAIN where a slow or held terminal would have kept the write waiting: it waits here
// instead, as long as it takes, and nothing is dropped.
bool WriteAll(int fd, const char* bytes, std::size_t size);
