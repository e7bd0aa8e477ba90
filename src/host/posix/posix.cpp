// The POSIX host: local time from one clock reading, the record file rewritten in place and
// committed with fsync, and standard error for the console, whose colours a signal that ends or
// stops the run gives back first.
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
#include <sys/select.h>
#include <unistd.h>

namespace {

// What each "\" of the run's paths stands for here.
constexpr char Separator = '/';

int ArgumentCount = 0;
char** Arguments = nullptr;

// What a signal that ends or stops the run writes first; its length is set only once the bytes
// are in.
char InterruptReset[8];
volatile std::sig_atomic_t InterruptResetLength = 0;

// What shows the run's current colour again once it goes on after a stop. Two slots: the run
// fills the one a handler is not reading, then turns the slot index over.
constexpr std::size_t ResumeRoom = 16;
char Resume[2][ResumeRoom];
volatile std::sig_atomic_t ResumeLength[2] = {0, 0};
volatile std::sig_atomic_t ResumeSlot = 0;

// The terminal opened once more, non-blocking, so that one held by Ctrl-S cannot keep a handler
// waiting; -1 where it could not be opened again (another user's terminal, after su, or a
// system without /proc).
int Terminal = -1;

// Every signal whose default action ends the process, but SIGPIPE and SIGXFSZ, which the run
// ignores from its start; and those that stop it.
constexpr int EndingSignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT,   SIGBUS,  SIGFPE, SIGUSR1,
    SIGSEGV,   SIGUSR2, SIGALRM, SIGTERM, SIGXCPU, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef __linux__
    SIGSTKFLT, SIGIO,   SIGPWR, // elsewhere their defaults differ
#endif
};
constexpr int StoppingSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};

// The real-time signals end a process too. The C library's own constants where it has them:
// its SIGRTMIN is a call, and each call it links costs every run time at start-up. It keeps the
// first few for itself and refuses them (EINVAL), so they are left alone.
#if defined(__SIGRTMIN) && defined(__SIGRTMAX)
constexpr int FirstRealTime = __SIGRTMIN;
constexpr int LastRealTime = __SIGRTMAX;
#elif defined(SIGRTMIN) && defined(SIGRTMAX)
const int FirstRealTime = SIGRTMIN;
const int LastRealTime = SIGRTMAX;
#else
constexpr int FirstRealTime = 1;
constexpr int LastRealTime = 0; // none
#endif

// Sends `bytes` to the terminal at once or not at all. On the non-blocking descriptor a held
// terminal gives EAGAIN; on standard error, select first says whether it takes output now. Only
// async-signal-safe calls: select and write.
bool SendNow(const char* bytes, std::size_t size) {
    if (size == 0) {
        return false;
    }
    int fd = Terminal;
    if (fd < 0) {
        // select, not poll: the same answer, and lintian takes an unchecked poll for a build
        // without the C library's size checks.
        fd_set writable;
        FD_ZERO(&writable);
        FD_SET(STDERR_FILENO, &writable);
        timeval now{};
        if (select(STDERR_FILENO + 1, nullptr, &writable, nullptr, &now) != 1) {
            return false;
        }
        fd = STDERR_FILENO;
    }
    ssize_t written = -1;
    do {
        written = write(fd, bytes, size);
    } while (written < 0 && errno == EINTR);
    return written >= 0 && static_cast<std::size_t>(written) == size;
}

void EndInterrupted(int signal) {
    const int saved = errno;
    SendNow(InterruptReset, static_cast<std::size_t>(InterruptResetLength));
    // The handler was reset to the default on entry (SA_RESETHAND): the signal, blocked while
    // it runs, ends the process as soon as it returns, so the caller sees it.
    static_cast<void>(raise(signal));
    errno = saved;
}

void StopInterrupted(int signal);

// Calls `each` with every signal the run catches: those that end it, the real-time ones, then
// those that stop it.
template <typename Each>
void ForEachCaughtSignal(Each each) {
    for (const int signal : EndingSignals) {
        each(signal);
    }
    for (int signal = FirstRealTime; signal <= LastRealTime; ++signal) {
        each(signal);
    }
    for (const int signal : StoppingSignals) {
        each(signal);
    }
}

// A handler runs with every other signal that has one blocked, so that one never breaks into
// another.
struct sigaction Action(int signal) {
    struct sigaction action {};
    bool stops = false;
    for (const int stopping : StoppingSignals) {
        stops = stops || stopping == signal;
    }
    // A stop goes back to the default on entry and is not blocked, so that raising it stops the
    // run inside the handler. SA_RESTART: a wait the stop broke into, such as loading the time
    // zone, goes on.
    action.sa_handler = stops ? StopInterrupted : EndInterrupted;
    action.sa_flags =
        static_cast<int>(stops ? SA_RESETHAND | SA_NODEFER | SA_RESTART : SA_RESETHAND);
    sigemptyset(&action.sa_mask);
    ForEachCaughtSignal([&](int caught) {
        if (!stops || caught != signal) {
            sigaddset(&action.sa_mask, caught);
        }
    });
    return action;
}

// The terminal is given its colours back, then the run stops as it would have, right here; at
// SIGCONT it goes on from here. (The kernel drops the stop for an orphaned process group, and
// the run goes on at once.) In the foreground it shows its colour again; in the background (bg)
// it leaves the terminal to the shell. Like SendNow, only calls that are safe in a handler:
// raise, sigaction, tcgetpgrp and getpgrp.
void StopInterrupted(int signal) {
    const int saved = errno;
    const bool reset = SendNow(InterruptReset, static_cast<std::size_t>(InterruptResetLength));
    static_cast<void>(raise(signal));
    const struct sigaction again = Action(signal);
    sigaction(signal, &again, nullptr);
    const int fd = Terminal >= 0 ? Terminal : STDERR_FILENO;
    if (reset && tcgetpgrp(fd) == getpgrp()) {
        const int slot = ResumeSlot;
        SendNow(Resume[slot], static_cast<std::size_t>(ResumeLength[slot]));
    }
    errno = saved;
}

// A signal that the caller ignores (nohup, a background job) stays ignored; only one left at
// its default is caught.
void CatchIfDefault(int signal) {
    struct sigaction was {};
    if (sigaction(signal, nullptr, &was) == 0 && was.sa_handler == SIG_DFL) {
        const struct sigaction action = Action(signal);
        sigaction(signal, &action, nullptr);
    }
}

void CatchSignals() {
    // Standard error's own terminal, opened anew: a description of its own, whose O_NONBLOCK
    // the shell and the rest of a pipeline never see.
    Terminal = open("/proc/self/fd/2", O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ForEachCaughtSignal(CatchIfDefault);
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
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, nullptr);
    sigaction(SIGPIPE, &ignore, nullptr);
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
    file->handle = fd;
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
        written = write(static_cast<int>(file.handle), bytes, size);
    } while (written < 0 && errno == EINTR);
    return written >= 0 && static_cast<std::size_t>(written) == size;
}

bool HostCutFile(HostFile file, std::size_t size) {
    const int fd = static_cast<int>(file.handle);
    // The file's end: a file no longer than the record needs no cut, and a FIFO or a terminal
    // has no end to find (ESPIPE), nor a length to cut. (lseek, not fstat: one call fewer for the
    // C library to link at every start.)
    const off_t end = lseek(fd, 0, SEEK_END);
    if (end < 0 || end <= static_cast<off_t>(size)) {
        return end >= 0 || errno == ESPIPE;
    }
    int result = -1;
    do {
        result = ftruncate(fd, static_cast<off_t>(size));
    } while (result < 0 && errno == EINTR);
    // A device such as a disk has an end but no length to cut.
    return result == 0 || errno == EINVAL;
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
        CatchSignals();
    }
}

void HostSetResumeColor(std::string_view sequence) {
    const int next = 1 - ResumeSlot;
    const std::size_t size = sequence.size() <= ResumeRoom ? sequence.size() : 0;
    std::memcpy(Resume[next], sequence.data(), size);
    ResumeLength[next] = static_cast<std::sig_atomic_t>(size);
    std::atomic_signal_fence(std::memory_order_seq_cst); // the slot is whole before it is used
    ResumeSlot = next;
}

void HostEndProcess(int status) {
    _exit(status);
}
