// The signals that end or stop a run on a terminal that was sent colours: each gives the
// terminal its colours back first, then ends or stops the run by itself, so the caller still
// sees it; a run that goes on in the foreground shows its colour again.
#include "host/posix/signals.h"
#include "host/host.h"
#include "host/posix/output.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// What a signal that ends or stops the run writes first; its length is set only once the bytes
// are in.
char InterruptReset[HostInterruptResetRoom];
volatile std::sig_atomic_t InterruptResetLength = 0;

// What shows the run's current colour again once it goes on after a stop. Two slots: the run
// fills the one a handler is not reading, then turns the slot index over.
char Resume[2][HostResumeColorRoom];
volatile std::sig_atomic_t ResumeLength[2] = {0, 0};
volatile std::sig_atomic_t ResumeSlot = 0;

// Whether the terminal shows a colour that the run sent, once its last write is out; and
// whether a write that sends a sequence is under way, which may have gone out in part.
volatile std::sig_atomic_t ColourShown = 0;
volatile std::sig_atomic_t SequenceUnderWay = 0;

// True where a write from the background stops the run instead of going out (SIGTTOU, caught
// and not blocked), as it does on a terminal set to `stty tostop`.
volatile std::sig_atomic_t BackgroundWriteStops = 0;

// The terminal opened once more, non-blocking, so that one held by Ctrl-S cannot keep a handler
// waiting, even when it is held right after select said it took output; -1 where it could not be
// opened again (another user's terminal that is not the controlling one, or a system without
// /proc), or where the record would have had no descriptor left.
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

// SIGTTOU alone: blocked while a handler writes, so that a background run on a terminal set to
// `stty tostop` is not stopped again by its own reset (a blocked SIGTTOU lets the write through).
sigset_t OutputStop;

// Sends `bytes` to the terminal at once or not at all. On the non-blocking descriptor a held
// terminal gives EAGAIN; on standard error, select first says whether it takes output now. Only
// async-signal-safe calls: select and write.
bool SendNow(const char* bytes, std::size_t size) {
    if (size == 0) {
        return false;
    }
    int fd = Terminal;
    if (fd < 0) {
        if (!TakesOutput(STDERR_FILENO, false)) {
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

bool InForeground() {
    return tcgetpgrp(STDERR_FILENO) == getpgrp();
}

// A write under way from the background of a terminal set to `stty tostop` has sent nothing:
// the kernel stopped the run instead (SIGTTOU), and the write goes out only once the run is in
// the foreground. tcgetpgrp, getpgrp and tcgetattr are safe in a handler.
bool WriteHeldBack() {
    termios mode{};
    const pid_t foreground = tcgetpgrp(STDERR_FILENO);
    return BackgroundWriteStops != 0 && foreground >= 0 && foreground != getpgrp() &&
           tcgetattr(STDERR_FILENO, &mode) == 0 && (mode.c_lflag & TOSTOP) != 0;
}

// The reset, with SIGTTOU blocked around it, where the terminal may show a colour of the run's;
// true when it went out.
bool SendReset() {
    if (ColourShown == 0 && (SequenceUnderWay == 0 || WriteHeldBack())) {
        return false;
    }
    sigset_t was;
    const bool blocked = sigprocmask(SIG_BLOCK, &OutputStop, &was) == 0;
    const bool sent = SendNow(InterruptReset, static_cast<std::size_t>(InterruptResetLength));
    if (blocked) {
        sigprocmask(SIG_SETMASK, &was, nullptr);
    }
    return sent;
}

void EndInterrupted(int signal) {
    const int saved = errno;
    SendReset();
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
#if defined(SIGRTMIN) && defined(SIGRTMAX)
    // The real-time signals end a process too. The C library keeps the first few for itself
    // and refuses them (EINVAL): SIGRTMIN is the first it lets a program have.
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
        each(signal);
    }
#endif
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
// it leaves the terminal to the shell, which then shows no colour of the run's. Like SendNow,
// only calls that are safe in a handler: sigprocmask, raise, sigaction, tcgetpgrp and getpgrp.
void StopInterrupted(int signal) {
    const int saved = errno;
    const bool reset = SendReset();
    static_cast<void>(raise(signal));
    const struct sigaction again = Action(signal);
    sigaction(signal, &again, nullptr);
    if (reset) {
        // From here the terminal shows what this handler sends, also once a write it broke into
        // is done with.
        const int slot = ResumeSlot;
        ColourShown = static_cast<std::sig_atomic_t>(
            InForeground() && SendNow(Resume[slot], static_cast<std::size_t>(ResumeLength[slot])));
        SequenceUnderWay = 0;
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

// Standard error's terminal, opened again non-blocking, or -1. By its name in /proc; where that
// is another user's terminal (after su), which only its owner may open, as the controlling
// terminal, which anyone may, where standard error is that terminal (tcgetpgrp answers only
// for the controlling terminal). Never a standard descriptor's number: where the caller closed
// standard input or output, the terminal would stand in for it, and TZ=:/dev/stdin would have
// the C library read what the user types as the time zone.
int OpenTerminalAgain() {
    constexpr int flags = O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
    int fd = open("/proc/self/fd/2", flags);
    if (fd < 0 && tcgetpgrp(STDERR_FILENO) >= 0) {
        fd = open("/dev/tty", flags);
    }
    if (fd >= 0 && fd <= STDERR_FILENO) {
        const int above = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
        close(fd);
        fd = above;
    }
    return fd;
}

void CatchSignals() {
    sigemptyset(&OutputStop);
    sigaddset(&OutputStop, SIGTTOU);
    // Standard error's own terminal, opened anew: a description of its own, whose O_NONBLOCK
    // the shell and the rest of a pipeline never see. The record comes first: the descriptor is
    // kept only while one more remains for the time zone and then the record, which take one
    // at a time. Under a limit as low as 4 the run does without it.
    const int terminal = OpenTerminalAgain();
    const int spare = terminal >= 0 ? open("/", O_RDONLY | O_CLOEXEC) : -1;
    if (spare >= 0) {
        close(spare);
        Terminal = terminal;
    } else if (terminal >= 0) {
        close(terminal);
    }
    ForEachCaughtSignal(CatchIfDefault);
    // The kernel lets a write from the background through where SIGTTOU is ignored or blocked.
    struct sigaction outputStop {};
    sigset_t blocked;
    BackgroundWriteStops = static_cast<std::sig_atomic_t>(
        sigaction(SIGTTOU, nullptr, &outputStop) == 0 && outputStop.sa_handler == StopInterrupted &&
        sigprocmask(SIG_BLOCK, nullptr, &blocked) == 0 && sigismember(&blocked, SIGTTOU) == 0);
}

} // namespace

void IgnoreOutputSignals() {
    // Neither call can fail for these signals.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, nullptr);
    sigaction(SIGPIPE, &ignore, nullptr);
}

void OutputBegins(const char* bytes, std::size_t size) {
    // The console sends the escape character only as the start of a sequence.
    if (InterruptResetLength > 0 && std::memchr(bytes, '\x1b', size) != nullptr) {
        SequenceUnderWay = 1;
    }
}

void OutputEnded() {
    // What the terminal shows once the write is out: what a stop would show again. Set before
    // the write is done with, so that a signal in between still finds a reset owed.
    const bool shown = (ColourShown != 0 || SequenceUnderWay != 0) && ResumeLength[ResumeSlot] > 0;
    ColourShown = static_cast<std::sig_atomic_t>(shown);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    SequenceUnderWay = 0;
}

void HostSetInterruptReset(std::string_view reset) {
    InterruptResetLength = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    // The console checks at compile time that its reset fits; one that did not would be none.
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
    // As the reset: the console checks at compile time that its sequences fit.
    const std::size_t size = sequence.size() <= HostResumeColorRoom ? sequence.size() : 0;
    std::memcpy(Resume[next], sequence.data(), size);
    ResumeLength[next] = static_cast<std::sig_atomic_t>(size);
    std::atomic_signal_fence(std::memory_order_seq_cst); // the slot is whole before it is used
    ResumeSlot = next;
}
