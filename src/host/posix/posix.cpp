// The POSIX host: local time from one clock reading, the record file rewritten in place and
// committed with fsync, and standard error for the console. The signals that end or stop the
// run are signals.cpp's.
#include "host/host.h"
#include "host/posix/clock.h"
#include "host/posix/signals.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What each "\" of the run's paths stands for here.
constexpr char Separator = '/';

int ArgumentCount = 0;
char** Arguments = nullptr;

// All of `bytes` to `fd`, in as many writes as it takes; false when one fails (closed, full, or
// a pipe nobody reads: SIGPIPE is ignored). A descriptor that another program left non-blocking
// gives EAGAIN where a slow or held terminal would have kept the write waiting: it waits here
// instead, as long as it takes, and nothing is dropped.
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

} // namespace

void HostStart(int argc, char** argv) {
    ArgumentCount = argc;
    Arguments = argv;
    IgnoreOutputSignals();
}

HostTail HostCommandTail() {
    // The shell has split the line; its users give --help and --version.
    if (ArgumentCount < 2) {
        return {.pieces = {}, .hostSplit = true, .longOptions = true};
    }
    return {.pieces = {Arguments + 1, static_cast<std::size_t>(ArgumentCount - 1)},
            .hostSplit = true,
            .longOptions = true};
}

bool HostReadClock(HostClockReading* reading) {
    timespec now{};
    return clock_gettime(CLOCK_REALTIME, &now) == 0 && LocalReading(now, reading);
}

char HostPathSeparator() {
    return Separator;
}

bool HostCreateFile(const char* path, HostFile* file) {
    // The run's paths use "\", which stands for this host's separator. They are far shorter than
    // the system's own limit, which bounds the copy.
    char name[PATH_MAX];
    std::size_t length = 0;
    for (; path[length] != '\0'; ++length) {
        if (length + 1 == sizeof name) {
            return false; // open() would refuse it too (ENAMETOOLONG)
        }
        name[length] = path[length] == '\\' ? Separator : path[length];
    }
    name[length] = '\0';
    // No O_TRUNC: the record is written over the old one and cut afterwards. No link is
    // followed, and a FIFO without a reader is refused at once instead of waited on.
    int fd = -1;
    do {
        fd = open(name, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return false;
    }
    // A second name for the file means another file written through it: a link planted by
    // whoever can write the directory would aim the run at that file. Refused, closed
    // untouched. The same call gives the size, which tells the cut whether there is anything to
    // cut; only a regular file has one (a FIFO, a terminal or a device has no length to cut).
    struct stat info {};
    if (fstat(fd, &info) != 0 || info.st_nlink > 1) {
        close(fd);
        return false;
    }
    file->handle = fd;
    file->size = S_ISREG(info.st_mode) ? static_cast<std::uint64_t>(info.st_size) : 0;
    return true;
}

bool HostWriteFile(HostFile file, const char* bytes, std::size_t size) {
    // A file-size limit would cut the write short and leave the new record's start over the old
    // one's end: refuse it whole, so the old record stays as it was. The write is at offset 0.
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        limit.rlim_cur < size) {
        return false;
    }
    ssize_t written = -1;
    do {
        written = write(static_cast<int>(file.handle), bytes, size);
    } while (written < 0 && errno == EINTR);
    return written >= 0 && static_cast<std::size_t>(written) == size;
}

bool HostCutFile(HostFile file, std::size_t size) {
    // The size the file had when it was opened: one no longer than the record needs no cut.
    if (file.size <= size) {
        return true;
    }
    int result = -1;
    do {
        result = ftruncate(static_cast<int>(file.handle), static_cast<off_t>(size));
    } while (result < 0 && errno == EINTR);
    return result == 0;
}

bool HostCloseFile(HostFile file) {
    // A special file such as /dev/null cannot be synced; that is no failure.
    const int fd = static_cast<int>(file.handle);
    const bool synced = fsync(fd) == 0 || errno == EINVAL;
    const bool closed = close(fd) == 0;
    return synced && closed;
}

bool HostWriteOutput(const char* bytes, std::size_t size) {
    return WriteAll(STDOUT_FILENO, bytes, size);
}

HostConsole HostOpenConsole() {
    // TERM and NO_COLOR speak only of a terminal: a log is not looked them up for.
    const bool terminal = isatty(STDERR_FILENO) == 1;
    return {.kind = terminal ? HostConsoleKind::Terminal : HostConsoleKind::Log,
            .cellAttribute = 0x07,
            .term = terminal ? std::getenv("TERM") : nullptr,
            .noColor = terminal ? std::getenv("NO_COLOR") : nullptr};
}

void HostWriteConsole(const char* bytes, std::size_t size) {
    // Where it cannot go, there is nowhere to show it: the console has no failure path.
    static_cast<void>(WriteAll(STDERR_FILENO, bytes, size));
}

void HostSetConsoleAttribute(std::uint8_t /*attribute*/) {} // a terminal takes sequences

void HostEndProcess(int status) {
    _exit(status);
}
