// The POSIX host's signal machinery, as the rest of the host sees it: HostSetInterruptReset and
// HostSetResumeColor (host.h) are its own, and this is what it shares.
#pragma once

#include <cstddef>

// Ignores SIGXFSZ and SIGPIPE, from the start: a file-size limit makes the write fail (EFBIG)
// rather than kill the run, and a console that has gone away never changes the status.
void IgnoreOutputSignals();

// Called around each write of the console's output. A signal owes the terminal a reset only
// while it may show a colour that the run sent: from a write that sends a sequence until one
// after which it shows its own colours again. A run that has sent none, such as one stopped at
// its first write by `stty tostop`, sends no reset either.
void OutputBegins(const char* bytes, std::size_t size);
void OutputEnded();
