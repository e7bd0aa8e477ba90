// The POSIX host: local time from one clock reading, the record file committed with fsync, and
// the controlling terminal (standard error without one) for the console.
#include "host/host.h"
#include "host/posix_clock.h"

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

namespace {

int ArgumentCount = 0;
char** Arguments = nullptr;
int ConsoleFd = STDERR_FILENO;

} // namespace

void HostStart(int argc, char** argv) {
    ArgumentCount = argc;
    Arguments = argv;
}

std::span<const char* const> HostCommandTail() {
    if (ArgumentCount < 2) {
        return {};
    }
    return {Arguments + 1, static_cast<std::size_t>(ArgumentCount - 1)};
}

HostClockReading HostReadClock() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return LocalReading(now);
}

bool HostCreateFile(std::string_view path, HostFile* file) {
    // The run's paths use "\"; this host's separator is "/".
    char name[256];
    if (path.size() >= sizeof name) {
        return false;
    }
    for (std::size_t i = 0; i < path.size(); ++i) {
        name[i] = path[i] == '\\' ? '/' : path[i];
    }
    name[path.size()] = '\0';
    int fd = -1;
    do {
        fd = open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    *file = fd;
    return fd >= 0;
}

bool HostWriteFile(HostFile file, const char* bytes, std::size_t size) {
    ssize_t written = -1;
    do {
        written = write(static_cast<int>(file), bytes, size);
    } while (written < 0 && errno == EINTR);
    return written >= 0 && static_cast<std::size_t>(written) == size;
}

bool HostCloseFile(HostFile file) {
    // A special file such as /dev/null cannot be synced; that is no failure.
    const int fd = static_cast<int>(file);
    const bool synced = fsync(fd) == 0 || errno == EINVAL;
    const bool closed = close(fd) == 0;
    return synced && closed;
}

HostConsole HostOpenConsole() {
    const int tty = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    ConsoleFd = tty >= 0 ? tty : STDERR_FILENO;
    return {0x07, isatty(ConsoleFd) == 1, false, std::getenv("TERM"), std::getenv("NO_COLOR")};
}

void HostWriteConsole(const char* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t written = write(ConsoleFd, bytes, size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return; // nowhere to show it; the console has no failure path
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
}

void HostSetConsoleAttribute(std::uint8_t /*attribute*/) {} // a terminal takes sequences

void HostEndProcess(int status) {
    _exit(status);
}
