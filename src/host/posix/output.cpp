#include "host/posix/output.h"

#include <cerrno>

#include <sys/select.h>
#include <unistd.h>

bool TakesOutput(int fd, bool wait) {
    // select, not poll: the same answer, and lintian takes an unchecked poll for a build
    // without the C library's size checks.
    for (;;) {
        fd_set writable;
        FD_ZERO(&writable);
        FD_SET(fd, &writable);
        timeval now{};
        const int ready = select(fd + 1, nullptr, &writable, nullptr, wait ? nullptr : &now);
        if (ready == 1) {
            return true;
        }
        if (!wait || ready == 0 || errno != EINTR) {
            return false;
        }
    }
}

bool WriteAll(int fd, const char* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t written = write(fd, bytes, size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && TakesOutput(fd, true)) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}
