// The POSIX host's signal machinery, as the rest of the host sees it: HostSetInterruptReset and
// HostSetResumeColor (host.h) are its own, and this is what it shares.
#pragma once

// True once `fd` takes output: at once, or, with `wait`, once the terminal or pipe takes it
// again however long that takes (a signal still ends the run meanwhile). False when it does not
// take output now, or cannot be waited on. Async-signal-safe.
bool TakesOutput(int fd, bool wait);

// Ignores SIGXFSZ and SIGPIPE, from the start: a file-size limit makes the write fail (EFBIG)
// rather than kill the run, and a console that has gone away never changes the status.
void IgnoreOutputSignals();
