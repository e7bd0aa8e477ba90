// The POSIX host: local time from one clock reading, the record file rewritten in place and
// committed with fsync, and standard error for the console.
#include "host/host.h"
#include "host/posix/clock.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// What each "\" of the run's paths stands for here.
constexpr char Separator = '/';

int ArgumentCount = 0;
char** Arguments = nullptr;

// What a signal that ends the run writes first; its length is set only once the bytes are in.
char InterruptReset[8];
volatile std::sig_atomic_t InterruptResetLength = 0;

constexpr int EndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void EndInterrupted(int signal) {
    const int saved = errno;
    if (InterruptResetLength > 0) {
        // A terminal that takes no output (held by Ctrl-S) must not keep the run from ending:
        // should the write block, the alarm ends the process.
        alarm(1);
        [[maybe_unused]] const ssize_t ignored =
            write(STDERR_FILENO, InterruptReset, static_cast<std::size_t>(InterruptResetLength));
    }
    // The handler was reset to the default on entry (SA_RESETHAND): the signal, blocked while
    // it runs, ends the process as soon as it returns, so the caller sees it.
    static_cast<void>(raise(signal));
    errno = saved;
}

// A signal that ends the run first gives the terminal its colours back. One that the caller
// ignores (nohup, a background job) stays ignored.
void CatchEndingSignals() {
    struct sigaction ending {};
    ending.sa_handler = EndInterrupted;
    ending.sa_flags = SA_RESETHAND;
    sigemptyset(&ending.sa_mask);
    for (const int signal : EndingSignals) {
        sigaddset(&ending.sa_mask, signal); // one reset, even when two signals come together
    }
    for (const int signal : EndingSignals) {
        struct sigaction was {};
        if (sigaction(signal, nullptr, &was) == 0 && was.sa_handler != SIG_IGN) {
            sigaction(signal, &ending, nullptr);
        }
    }
}

// All of `bytes` to `fd`, in as many writes as it takes; false when one fails (closed, full, or
// a pipe nobody reads: SIGPIPE is ignored).
bool WriteAll(int fd, const char* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t written = write(fd, bytes, size);
        if (written < 0 && errno == EINTR) {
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
    // A file-size limit makes the write fail (EFBIG) rather than kill the run, and a console
    // that has gone away never changes the status. Neither call can fail for these signals.
    static_cast<void>(std::signal(SIGXFSZ, SIG_IGN));
    static_cast<void>(std::signal(SIGPIPE, SIG_IGN));
}

HostTail HostCommandTail() {
    // The shell has split the line; its users give --help and --version.
    if (ArgumentCount < 2) {
        return {.pieces = {}, .split = true, .longOptions = true};
    }
    return {.pieces = {Arguments + 1, static_cast<std::size_t>(ArgumentCount - 1)},
            .split = true,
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
    *file = fd;
    return fd >= 0;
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
        written = write(static_cast<int>(file), bytes, size);
    } while (written < 0 && errno == EINTR);
    return written >= 0 && static_cast<std::size_t>(written) == size;
}

bool HostCutFile(HostFile file, std::size_t size) {
    int result = -1;
    do {
        result = ftruncate(static_cast<int>(file), static_cast<off_t>(size));
    } while (result < 0 && errno == EINTR);
    // A device or a FIFO has no length to cut.
    return result == 0 || errno == EINVAL;
}

bool HostCloseFile(HostFile file) {
    // A special file such as /dev/null cannot be synced; that is no failure.
    const int fd = static_cast<int>(file);
    const bool synced = fsync(fd) == 0 || errno == EINVAL;
    const bool closed = close(fd) == 0;
    return synced && closed;
}

bool HostWriteOutput(const char* bytes, std::size_t size) {
    return WriteAll(STDOUT_FILENO, bytes, size);
}

HostConsole HostOpenConsole() {
    return {.kind = isatty(STDERR_FILENO) == 1 ? HostConsoleKind::Terminal : HostConsoleKind::Log,
            .cellAttribute = 0x07,
            .term = std::getenv("TERM"),
            .noColor = std::getenv("NO_COLOR")};
}

void HostWriteConsole(const char* bytes, std::size_t size) {
    // Where it cannot go, there is nowhere to show it: the console has no failure path.
    static_cast<void>(WriteAll(STDERR_FILENO, bytes, size));
}

void HostSetConsoleAttribute(std::uint8_t /*attribute*/) {} // a terminal takes sequences

void HostSetInterruptReset(std::string_view reset) {
    InterruptResetLength = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    const std::size_t size = reset.size() <= sizeof InterruptReset ? reset.size() : 0;
    std::memcpy(InterruptReset, reset.data(), size);
    std::atomic_signal_fence(std::memory_order_seq_cst); // the bytes are in before the length
    InterruptResetLength = static_cast<std::sig_atomic_t>(size);
    // Only a run that sends colours has anything to put back; a log or a pipe is left as it is.
    if (size > 0) {
        CatchEndingSignals();
    }
}

void HostEndProcess(int status) {
    _exit(status);
}
