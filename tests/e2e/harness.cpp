/*
 * Runs a program under test in a child process and gathers its exit status, its output and the
 * screen it would leave on a terminal of 25 by 80. Prepare builds the arguments and environment
 * before the fork; Exec then sets up descriptors, limits and signals in the child. RunDovrin does
 * a whole run in one call, reading the output to its end before it reaps the child. StartJob and
 * StartShell instead leave a run open for WaitForOutput and Type, and EndJob has to close it, just
 * as WaitDovrin has to follow StartDovrin. ReadScreen replays the raw terminal bytes through
 * libvterm, and ExpectRun compares the resulting rows, the status and the record files with what a
 * test expects.
 */
#include "harness.h"

#include "expected.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The pseudo-terminal's window and the libvterm screen both take these sizes, so a long line wraps
// at the same column in each. FailureRows wraps its expected text at Columns too.
constexpr int Rows = 25;
constexpr int Columns = 80;

// Builds the child's environment from nothing rather than from the test runner's, so a setting on
// the developer's machine cannot change a result. Entries in options.env come last and win over
// the ones made here.
std::vector<std::string> Environment(const RunOptions& options) {
    std::vector<std::string> env = {"PATH=/usr/bin:/bin", "TERM=xterm", "TZ=Europe/Berlin"};
    if (!options.fakeTime.empty()) {
        env.push_back(std::string("LD_PRELOAD=") + DOVRIN_FAKETIME_LIBRARY);
        env.push_back("FAKETIME=" + options.fakeTime);
        env.push_back("FAKETIME_DONT_FAKE_MONOTONIC=1");
    }
    // Sanitizer settings are the exception to the clean environment: they are passed on when the
    // test runner has them, and left out when it does not.
    for (const char* passed : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
        if (const char* value = std::getenv(passed)) {
            env.push_back(std::string(passed) + "=" + value);
        }
    }
    for (const std::string& entry : options.env) {
        // The prefix keeps its '=', so the whole name has to match: "TZ=UTC" replaces
        // "TZ=Europe/Berlin" but would leave "TZDIR=/x" in place. Erasing first also keeps a name
        // from appearing twice, where the program might take either one.
        const std::string name = entry.substr(0, entry.find('=') + 1);
        std::erase_if(env, [&](const std::string& e) { return e.rfind(name, 0) == 0; });
        env.push_back(entry);
    }
    return env;
}

// What the child needs, made before the fork: after it, only system calls.
struct Launch {
    // Owns the text that argv points into. Adding to args or env once the pointers are taken could
    // move the strings, and a copy of a Launch would still point into the strings of the one it
    // was copied from.
    std::vector<std::string> args;
    std::vector<std::string> env;
    std::vector<char*> argv;
    std::vector<char*> envp;
};

// Fills the caller's Launch in place, which keeps the pointers valid. Both string lists are
// finished before the first data() is taken, and each pointer list ends with the null that execve
// requires.
void Prepare(const RunOptions& options, Launch& launch) {
    launch.args = {options.program};
    launch.env = Environment(options);
#ifdef DOVRIN_EMULATOR
    // An ARM build's dovrin, under qemu-user, which hands the program its own environment; a
    // library to preload goes by -E, since the host's loader would try it on qemu itself.
    if (options.program == DOVRIN_BINARY) {
        launch.args = {DOVRIN_EMULATOR, "-L", DOVRIN_EMULATOR_ROOT};
        // The preload entry has to be copied into the arguments before it is erased from the
        // environment below.
        for (const std::string& entry : launch.env) {
            if (entry.rfind("LD_PRELOAD=", 0) == 0) {
                launch.args.insert(launch.args.end(), {"-E", entry});
            }
        }
        std::erase_if(launch.env,
                      [](const std::string& e) { return e.rfind("LD_PRELOAD=", 0) == 0; });
        // The emulator's own options come before the program's path; what follows the path, added
        // below from options.args, belongs to the program.
        launch.args.push_back(options.program);
    }
#endif
    launch.args.insert(launch.args.end(), options.args.begin(), options.args.end());
    for (std::string& arg : launch.args) {
        launch.argv.push_back(arg.data());
    }
    launch.argv.push_back(nullptr);
    for (std::string& entry : launch.env) {
        launch.envp.push_back(entry.data());
    }
    launch.envp.push_back(nullptr);
}

// The steps of the child's set-up, named for the report when one fails.
const char* const SetupSteps[] = {"chdir",          "standard output", "standard error",
                                  "standard input", "setrlimit",       "setuid",
                                  "execve"};

// In the child, after the fork: only system calls, and never returns. A step that fails is
// reported through `report` (closed by a successful exec), so it can never pass for the
// program's own status.
[[noreturn]] void Fail(int report, int step) {
    // The step is an index into SetupSteps, so the numbers Exec passes must keep to that order.
    // RunDovrin takes exactly these two ints as a failure. With a report of -1 the write fails and
    // only status 127 is left to tell.
    const int failure[2] = {step, errno};
    [[maybe_unused]] const ssize_t ignored = write(report, failure, sizeof failure);
    _exit(127);
}

// Standard output to the file `outPath`, or to `outPipe`; left on the terminal when neither is
// given.
[[noreturn]] void Exec(const RunOptions& options, const Launch& launch, const std::string& outPath,
                       int outPipe, const std::string& errPath, int errPipe, int report) {
    if (chdir(options.directory.c_str()) != 0) {
        Fail(report, 0);
    }
    // Each opened close-on-exec: dup2 gives the run its own copy, and the run gets no other.
    if (!outPath.empty() || outPipe >= 0) {
        // There is no O_CREAT, so the file must exist already: TempFile creates its own, and a
        // path from options.standardOutput has to be there before the run.
        const int out =
            !outPath.empty() ? open(outPath.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC) : outPipe;
        if (out < 0 || dup2(out, STDOUT_FILENO) < 0) {
            Fail(report, 1);
        }
    }
    // Standard error stays on the terminal only when neither a file nor a pipe was asked for.
    if (!errPath.empty() || errPipe >= 0) {
        const int err =
            !errPath.empty() ? open(errPath.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC) : errPipe;
        if (err < 0 || dup2(err, STDERR_FILENO) < 0) {
            Fail(report, 2);
        }
    }
    // With a terminal, standard input is already the pseudo-terminal and stays so.
    if (!options.terminal) {
        const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (in < 0 || dup2(in, STDIN_FILENO) < 0) {
            Fail(report, 3);
        }
    }
    // A negative limit means none, while 0 is a real limit that allows no byte to be written. Soft
    // and hard limits are set alike, so an unprivileged run cannot raise its own.
    if (options.fileSizeLimit >= 0) {
        const rlimit limit{static_cast<rlim_t>(options.fileSizeLimit),
                           static_cast<rlim_t>(options.fileSizeLimit)};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            Fail(report, 4);
        }
    }
    if (options.uid >= 0) {
        // The order matters: once setuid has given up root, the process may no longer change its
        // groups. The same number serves as group and user. The directory and the output files
        // were opened above, still with the first user's rights.
        if (setgroups(0, nullptr) != 0 || setgid(options.uid) != 0 || setuid(options.uid) != 0) {
            Fail(report, 5);
        }
    }
    if (options.umask >= 0) {
        umask(static_cast<mode_t>(options.umask));
    }
    if (options.nonBlocking) {
        // The flag belongs to the open file and not to the descriptor number, so it is set after
        // dup2 has put the final file in place. A failure counts as step 2, standard error.
        const int flags = fcntl(STDERR_FILENO, F_GETFL);
        if (flags < 0 || fcntl(STDERR_FILENO, F_SETFL, flags | O_NONBLOCK) != 0) {
            Fail(report, 2);
        }
    }
    // As a shell starts it: a test runner that ignores these would hide a run they kill.
    signal(SIGPIPE, SIG_DFL);
    signal(SIGXFSZ, SIG_DFL);
    // Comes after the two defaults above, so a test can list SIGPIPE or SIGXFSZ here and have it
    // ignored. An ignored signal stays ignored across execve.
    for (const int ignored : options.ignoredSignals) {
        signal(ignored, SIG_IGN);
    }
    // Nothing but standard input, output and error passes to the run, whatever the test runner
    // left open: a run under a descriptor limit counts on it.
    if (close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0) {
        for (int fd = 3; fd < 1024; ++fd) {
            fcntl(fd, F_SETFD, FD_CLOEXEC);
        }
    }
    // Returns only on failure. On success the exec closes `report`, and the parent, reading its
    // end of the pipe, finds it empty.
    execve(launch.argv[0], launch.argv.data(), launch.envp.data());
    Fail(report, 6);
}

// Everything from `fd` to its end, repeating an interrupted read; a terminal's end is EIO.
void ReadAll(int fd, std::string& into) {
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got > 0) {
            into.append(buffer, static_cast<std::size_t>(got));
        } else if (got < 0 && errno == EINTR) {
            continue;
        } else {
            return;
        }
    }
}

// libfaketime leaves its shared memory behind when the process ends without running destructors,
// as _exit does.
void RemoveFakeTimeLeftovers(const RunOptions& options, pid_t pid) {
    if (!options.fakeTime.empty()) {
        unlink(("/dev/shm/faketime_shm_" + std::to_string(pid)).c_str());
        unlink(("/dev/shm/sem.faketime_sem_" + std::to_string(pid)).c_str());
    }
}

// Turns a wait status into one number as a shell does: exit(3) gives 3, and death by SIGKILL,
// signal 9, gives 128 + 9 = 137. Something that is neither, such as a stop, gives -1.
int Status(int waitStatus) {
    if (WIFEXITED(waitStatus)) {
        return WEXITSTATUS(waitStatus);
    }
    return WIFSIGNALED(waitStatus) ? 128 + WTERMSIG(waitStatus) : -1;
}

std::string TempFile() {
    // mkstemp writes the chosen name over the X's, so `name` is the real path afterwards. The file
    // stays behind for the caller to unlink.
    std::string name = TempPattern("dovrin-e2e");
    const int fd = mkstemp(name.data());
    if (fd >= 0) {
        close(fd);
        chmod(name.c_str(), 0666); // also writable by a run as another user
    }
    return name;
}

// Reads the terminal, and polls the file standard error goes to where it goes to one, until the
// banner's last line has arrived there, then sends `signal`. False when it had not arrived within
// 10 s.
bool SignalAfterBanner(pid_t pid, const RunOptions& options, int master, const std::string& errPath,
                       std::string& raw, std::chrono::steady_clock::time_point& signalled) {
    const std::string last = BannerLines().back();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        if (master >= 0) {
            pollfd ready{master, POLLIN, 0};
            char buffer[4096];
            // The wait is at most 10 ms, so the deadline and the file are looked at again even
            // when the terminal is silent. A timeout counts as 0 bytes read.
            const ssize_t got = poll(&ready, 1, 10) > 0 ? read(master, buffer, sizeof buffer) : 0;
            if (got > 0) {
                // What is read while waiting is kept, since ReadToEnd only adds what comes later
                // and ReadScreen needs the output from its first byte.
                raw.append(buffer, static_cast<std::size_t>(got));
            } else if (got < 0 && errno != EINTR) {
                return false; // the terminal closed: the run ended before its banner was out
            }
        } else {
            usleep(1000);
        }
        // The whole text is searched on each round, so a banner line split between two reads is
        // still found.
        const std::string shown = errPath.empty() ? raw : ReadFile(errPath);
        if (shown.find(last) != std::string::npos) {
            if (options.holdOutput) {
                // Ctrl-S, which the terminal's line discipline takes in a moment of its own.
                if (write(master, "\x13", 1) != 1) {
                    return false;
                }
                // Gives the stop 0.2 s to take effect, so that the signal meets a run whose output
                // is already held.
                usleep(200000);
            }
            // Taken before the kill, so the measured time includes the delivery. A later signal
            // does not move it: secondsAfterSignal counts from the first.
            signalled = std::chrono::steady_clock::now();
            if (kill(pid, options.signalAfterBanner) != 0) {
                return false;
            }
            if (options.laterSignal != 0) {
                usleep(200000);
                return kill(pid, options.laterSignal) == 0;
            }
            return true;
        }
    }
    return false;
}

// Everything from the terminal, or a pipe, to its end. When that has not come within `seconds`,
// the run (`pid` and the terminal's foreground process group) is killed, so a run that hangs
// still ends.
void ReadToEnd(int master, std::string& into, pid_t pid, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    bool killed = false;
    for (;;) {
        pollfd ready{master, POLLIN, 0};
        // poll also reports a hang-up, and read then gives 0 or EIO, which ends the loop below.
        if (poll(&ready, 1, 10) > 0) {
            char buffer[4096];
            const ssize_t got = read(master, buffer, sizeof buffer);
            if (got > 0) {
                into.append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                return;
            }
        } else if (!killed && std::chrono::steady_clock::now() >= deadline) {
            // On a pipe tcgetpgrp fails with -1 and only `pid` is killed. The check matters
            // because negating -1 would aim the kill at process 1, and a 0 would aim it at the
            // caller's own group.
            const pid_t foreground = tcgetpgrp(master);
            if (foreground > 0) {
                kill(-foreground, SIGKILL);
            }
            kill(pid, SIGKILL);
            // The kill is sent once, but reading goes on: output written before it may still be
            // waiting, and the end comes once the last writer is gone.
            killed = true;
        }
    }
}

// The job's shell, in the pseudo-terminal's session: only system calls, and never returns.
[[noreturn]] void Shell(const RunOptions& options, const Launch& launch) {
    signal(SIGTTOU, SIG_IGN); // a shell in the background takes the terminal back all the same
    const pid_t job = fork();
    if (job == 0) {
        // Both child and parent set the group and hand over the terminal, here and after the fork,
        // so the result is the same whichever runs first.
        setpgid(0, 0);
        tcsetpgrp(STDIN_FILENO, getpid());
        // Restored only after tcsetpgrp, which would otherwise stop this background process. Left
        // ignored, it would pass through execve to the program.
        signal(SIGTTOU, SIG_DFL);
        // Standard output is discarded and standard error stays on the terminal. With no report
        // pipe, a failed set-up shows as status 127.
        Exec(options, launch, "/dev/null", -1, std::string(), -1, -1);
    }
    if (job < 0) {
        _exit(125);
    }
    setpgid(job, job);
    tcsetpgrp(STDIN_FILENO, job);
    auto say = [](const char* text) {
        [[maybe_unused]] const ssize_t ignored = write(STDOUT_FILENO, text, std::strlen(text));
    };
    int status = 0;
    for (;;) {
        // WUNTRACED makes the wait return when the job stops as well as when it ends; only a stop
        // goes on to the prompt.
        const pid_t waited = waitpid(job, &status, WUNTRACED);
        if (waited < 0 && errno == EINTR) {
            continue;
        }
        if (waited < 0) {
            _exit(124);
        }
        if (!WIFSTOPPED(status)) {
            break;
        }
        // The shell has to be in the foreground before it reads a key, or its read would be
        // refused or stop it.
        tcsetpgrp(STDIN_FILENO, getpgrp());
        say("$ ");
        char key = 0;
        while (read(STDIN_FILENO, &key, 1) < 0 && errno == EINTR) {
        }
        // For 'f' the terminal goes back before SIGCONT, so the job wakes in the foreground.
        // Another key, or a read that brings none and leaves 0, resumes it in the background.
        if (key == 'f') {
            tcsetpgrp(STDIN_FILENO, job);
        }
        kill(-job, SIGCONT);
        if (key != 'f') {
            // The carriage return is written out because StartJob's terminal mode does no output
            // processing.
            say("\r\n$ ");
        }
    }
    tcsetpgrp(STDIN_FILENO, getpgrp());
    say("$ "); // the run's last line has ended
    // Hands on the job's result as the shell's own exit status, so a job killed by signal 9
    // reaches EndJob as 137.
    _exit(Status(status));
}

// libvterm passes back the pointer given with the callbacks, here the run's bell counter.
// Returning 1 tells it that the bell was handled.
int CountBell(void* user) {
    ++*static_cast<int*>(user);
    return 1;
}

// Gives the palette index, or -1 for the terminal's default color and -2 for a color that is not
// from the palette, such as RGB.
int Color(const VTermColor& color, bool isDefault) {
    if (isDefault) {
        return -1;
    }
    return VTERM_COLOR_IS_INDEXED(&color) ? color.indexed.idx : -2;
}

} // namespace

// Replays result.raw on a fresh terminal and copies the final screen, so text that was overwritten
// or scrolled off is not in it. With no raw bytes the screen is blank but still has its full size.
void ReadScreen(RunResult& result) {
    VTerm* vt = vterm_new(Rows, Columns);
    vterm_set_utf8(vt, 1);
    VTermScreen* screen = vterm_obtain_screen(vt);
    VTermScreenCallbacks callbacks{};
    callbacks.bell = CountBell;
    // Must precede the input, or bells in it would go uncounted. libvterm keeps the pointer to
    // `callbacks`, which therefore has to live until vterm_free.
    vterm_screen_set_callbacks(screen, &callbacks, &result.bells);
    vterm_screen_reset(screen, 1);
    vterm_input_write(vt, result.raw.data(), result.raw.size());
    vterm_screen_flush_damage(screen);
    result.screen.assign(Rows, std::vector<Cell>(Columns));
    for (int row = 0; row < Rows; ++row) {
        for (int column = 0; column < Columns; ++column) {
            VTermScreenCell cell{};
            vterm_screen_get_cell(screen, VTermPos{row, column}, &cell);
            Cell& out = result.screen[row][column];
            // A cell can hold a base character and combining ones, ended by 0 unless full. Each
            // code point is written as UTF-8: U+00E9 becomes C3 A9, and U+20AC takes the
            // three-byte branch to E2 82 AC. An untouched cell keeps an empty text.
            for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) {
                const uint32_t c = cell.chars[i];
                if (c < 0x80) {
                    out.text += static_cast<char>(c);
                } else if (c < 0x800) {
                    out.text += static_cast<char>(0xC0 | (c >> 6));
                    out.text += static_cast<char>(0x80 | (c & 0x3F));
                } else if (c >= 0x10000) {
                    out.text += static_cast<char>(0xF0 | (c >> 18));
                    out.text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
                    out.text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                    out.text += static_cast<char>(0x80 | (c & 0x3F));
                } else {
                    out.text += static_cast<char>(0xE0 | (c >> 12));
                    out.text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                    out.text += static_cast<char>(0x80 | (c & 0x3F));
                }
            }
            out.foreground = Color(cell.fg, VTERM_COLOR_IS_DEFAULT_FG(&cell.fg));
            out.background = Color(cell.bg, VTERM_COLOR_IS_DEFAULT_BG(&cell.bg));
            out.bold = cell.attrs.bold != 0;
            out.blink = cell.attrs.blink != 0;
        }
    }
    vterm_free(vt);
}

std::string RowText(const std::vector<Cell>& cells) {
    std::string text;
    for (const Cell& cell : cells) {
        text += cell.text.empty() ? " " : cell.text;
    }
    // Drops trailing blanks. In a wholly blank row nothing is found, and npos + 1 wraps to 0,
    // which gives an empty string.
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

std::string RunResult::Row(int row) const {
    // The index is not checked: it must be 0 to 24, and ReadScreen must have filled the screen.
    return RowText(screen[row]);
}

RunResult RunDovrin(const RunOptions& options) {
    RunResult result;
    // Without a terminal there is nothing to show errors on, so they go to a temporary file;
    // standard output likewise becomes a file on the next choice.
    const ErrorTo errorTo = !options.terminal && options.standardError == ErrorTo::Terminal
                                ? ErrorTo::File
                                : options.standardError;
    const OutputTo outputTo = options.terminal ? options.outputTo : OutputTo::File;
    // Only a temporary output file is read back into the result and deleted. A path named by the
    // caller is left for the caller to read.
    const bool outputKept = outputTo == OutputTo::File && options.standardOutput.empty();
    const std::string outPath = outputTo != OutputTo::File ? std::string()
                                : outputKept               ? TempFile()
                                                           : options.standardOutput;
    const std::string errPath = errorTo == ErrorTo::File ? TempFile() : std::string();
    int outPipe[2] = {-1, -1};
    int errPipe[2] = {-1, -1};
    int report[2] = {-1, -1};
    if ((outputTo == OutputTo::Pipe && pipe2(outPipe, O_CLOEXEC) != 0) ||
        (errorTo == ErrorTo::Pipe && pipe2(errPipe, O_CLOEXEC) != 0) ||
        pipe2(report, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe2: " << std::strerror(errno);
        return result;
    }
    Launch launch;
    Prepare(options, launch);
    int master = -1;
    pid_t pid = -1;
    if (options.terminal) {
        termios raw{};
        // Raw mode turns off output processing, so result.raw holds the bytes as the program wrote
        // them, with no carriage return added.
        cfmakeraw(&raw);
        if (options.holdOutput) {
            // Ctrl-S stops the output, as on a terminal in its usual mode.
            raw.c_iflag |= IXON;
            raw.c_cc[VSTOP] = '\x13';
            raw.c_cc[VSTART] = '\x11';
        }
        winsize size{};
        size.ws_row = Rows;
        size.ws_col = Columns;
        pid = forkpty(&master, nullptr, &raw, &size);
    } else {
        pid = fork();
    }
    if (pid == 0) {
        if (!options.terminal) {
            // forkpty already starts a new session; this gives the plain fork one as well, cut off
            // from the test runner's terminal.
            setsid();
        }
        Exec(options, launch, outPath, outPipe[1], errPath, errPipe[1], report[1]);
    }
    // Saved at once, since the closes below may overwrite errno before it is reported.
    const int forkError = errno;
    // The parent's copies of the write ends have to go, or the reads below would never see the end
    // of a pipe.
    close(report[1]);
    for (const int end : {outPipe[1], errPipe[1]}) {
        if (end >= 0) {
            close(end);
        }
    }
    if (pid < 0) {
        ADD_FAILURE() << (options.terminal ? "forkpty: " : "fork: ") << std::strerror(forkError);
    } else {
        auto signalled = std::chrono::steady_clock::time_point();
        if (options.signalAfterBanner != 0 &&
            !SignalAfterBanner(pid, options, master, errPath, result.raw, signalled)) {
            ADD_FAILURE() << "the banner did not arrive, so signal " << options.signalAfterBanner
                          << " was not sent";
            // Only killed here; the output is still drained and the child reaped below as for
            // other runs.
            kill(pid, SIGKILL);
        }
        // A run that a signal did not end (it would hang on its stalled clock) is killed, and so
        // is any run that hangs: the test then fails within about a minute.
        const double bound = options.signalAfterBanner != 0 ? 10 : 30;
        // Drained before waitpid: a run blocked on a full terminal or pipe would not end while the
        // parent waited for it.
        if (master >= 0) {
            ReadToEnd(master, result.raw, pid, bound);
            close(master);
        }
        if (errPipe[0] >= 0) {
            ReadToEnd(errPipe[0], result.standardError, pid, bound);
        }
        if (outPipe[0] >= 0) {
            ReadToEnd(outPipe[0], result.standardOutput, pid, bound);
        }
        std::string setup;
        ReadAll(report[0], setup);
        int failure[2] = {0, 0};
        // An empty report means that execve succeeded. Otherwise it holds the step and errno from
        // Fail, and the status is not recorded below, as it would not be the program's.
        if (setup.size() == sizeof failure) {
            std::memcpy(failure, setup.data(), sizeof failure);
            ADD_FAILURE() << "the child could not be set up: " << SetupSteps[failure[0]] << ": "
                          << std::strerror(failure[1]);
        }
        int status = 0;
        pid_t waited = -1;
        do {
            waited = waitpid(pid, &status, 0);
        } while (waited < 0 && errno == EINTR);
        if (waited != pid) {
            ADD_FAILURE() << "waitpid: " << std::strerror(errno);
        } else if (setup.empty()) {
            result.status = Status(status);
            result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
            // The clock's zero time stands for no signal sent, and secondsAfterSignal then keeps
            // its initial value.
            if (signalled != std::chrono::steady_clock::time_point()) {
                result.secondsAfterSignal =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - signalled)
                        .count();
            }
        }
        RemoveFakeTimeLeftovers(options, pid);
    }
    close(report[0]);
    for (const int end : {outPipe[0], errPipe[0]}) {
        if (end >= 0) {
            close(end);
        }
    }
    // Read only after the child has been reaped, when it can write no more.
    if (!errPath.empty()) {
        result.standardError = ReadFile(errPath);
        unlink(errPath.c_str());
    }
    if (outputKept) {
        result.standardOutput = ReadFile(outPath);
        unlink(outPath.c_str());
    }
    ReadScreen(result);
    return result;
}

namespace {

// options.program as the session leader of a pseudo-terminal of Rows x Columns in `mode` (the
// kernel's usual one when null): by way of the small job-control shell, or itself.
Job StartLeader(const RunOptions& options, const termios* mode, bool asJob) {
    Job job;
    Launch launch;
    Prepare(options, launch);
    winsize size{};
    size.ws_row = Rows;
    size.ws_col = Columns;
    job.shell = forkpty(&job.master, nullptr, mode, &size);
    if (job.shell == 0) {
        // Shell does not return, so the code below is for a program that leads the session itself.
        // There 126 reports a failed chdir and 127 a failed execve.
        if (asJob) {
            Shell(options, launch);
        }
        if (!options.directory.empty() && chdir(options.directory.c_str()) != 0) {
            _exit(126);
        }
        execve(launch.argv[0], launch.argv.data(), launch.envp.data());
        _exit(127);
    }
    EXPECT_GT(job.shell, 0) << "forkpty: " << std::strerror(errno);
    return job;
}

} // namespace

Job StartJob(const RunOptions& options) {
    termios mode{};
    cfmakeraw(&mode);
    // cfmakeraw turned both off. ISIG makes the three keys below send signals to the foreground
    // group, while keys still arrive one by one without Enter, as Shell's single-byte read
    // expects. The key codes must be given because the structure starts zeroed.
    mode.c_lflag |= ISIG | ECHO;
    mode.c_cc[VINTR] = '\x03';
    mode.c_cc[VQUIT] = '\x1c';
    mode.c_cc[VSUSP] = '\x1a';
    // Ctrl-S and Ctrl-Q stop and start the output, as on a terminal in its usual mode.
    mode.c_iflag |= IXON;
    mode.c_cc[VSTOP] = '\x13';
    mode.c_cc[VSTART] = '\x11';
    return StartLeader(options, &mode, true);
}

Job StartShell(const RunOptions& options) {
    // No small shell stands between here, so job.shell is the pid of options.program and EndJob
    // gives that program's own status.
    return StartLeader(options, nullptr, false);
}

// Looks for `text` at or after `from` in what has been read so far and reads more only when it is
// missing. Passing the earlier job.raw.size() as `from` waits for a new occurrence rather than
// finding an old one. False means the time ran out or the terminal closed.
bool WaitForOutput(Job& job, const std::string& text, std::size_t from, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (job.raw.find(text, from) == std::string::npos) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        pollfd ready{job.master, POLLIN, 0};
        char buffer[4096];
        const ssize_t got = poll(&ready, 1, 10) > 0 ? read(job.master, buffer, sizeof buffer) : 0;
        if (got > 0) {
            job.raw.append(buffer, static_cast<std::size_t>(got));
        } else if (got < 0 && errno != EINTR) {
            return false;
        }
    }
    return true;
}

void Type(Job& job, const std::string& keys) {
    EXPECT_EQ(write(job.master, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
}

int ForegroundGroup(const Job& job) {
    // For a StartJob run this is job.shell while the shell holds the terminal, and the job's own
    // group while the job does.
    return tcgetpgrp(job.master);
}

// Waits up to 10 s for the terminal to close, kills what remains, then reaps the leader and closes
// the terminal. The screen comes from the job's entire output, including what WaitForOutput read.
RunResult EndJob(Job& job) {
    RunResult result;
    if (job.shell > 0) {
        ReadToEnd(job.master, job.raw, job.shell, 10);
        int status = 0;
        pid_t waited = -1;
        do {
            waited = waitpid(job.shell, &status, 0);
        } while (waited < 0 && errno == EINTR);
        EXPECT_EQ(waited, job.shell) << "waitpid: " << std::strerror(errno);
        result.status = Status(status);
    }
    if (job.master >= 0) {
        close(job.master);
    }
    result.raw = job.raw;
    ReadScreen(result);
    return result;
}

// Starts a run without waiting for it, with standard error on the caller's `errorFd`. The pid
// returned has to go to WaitDovrin, which reaps it.
int StartDovrin(const RunOptions& options, int errorFd) {
    Launch launch;
    Prepare(options, launch);
    const pid_t pid = fork();
    if (pid == 0) {
        setsid();
        const int in = open("/dev/null", O_RDONLY);
        // errorFd is put in place before Exec, which is told of no error file or pipe and so
        // leaves it alone, and which marks the original descriptor close-on-exec.
        if (in < 0 || dup2(in, STDIN_FILENO) < 0 || dup2(errorFd, STDERR_FILENO) < 0) {
            _exit(122);
        }
        Exec(options, launch, "/dev/null", -1, std::string(), -1,
             -1); // no report: the status tells
    }
    EXPECT_GT(pid, 0) << "fork: " << std::strerror(errno);
    return pid;
}

int WaitDovrin(int pid, const RunOptions& options, double seconds) {
    if (pid <= 0) {
        return -1; // no run was started (StartDovrin has reported it); waitpid(-1) would reap any
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    pid_t ended = 0;
    // Polls every 100 microseconds: 0 means still running, and an interrupted call is simply
    // repeated until the deadline.
    while (((ended = waitpid(pid, &status, WNOHANG)) == 0 || (ended < 0 && errno == EINTR)) &&
           std::chrono::steady_clock::now() < deadline) {
        usleep(100);
    }
    if (ended < 0 && errno != EINTR) {
        ADD_FAILURE() << "waitpid: " << std::strerror(errno);
        return -1; // never a status the run did not give
    }
    // Also true for a last call that was interrupted at the deadline. The second waitpid blocks,
    // which is short after SIGKILL, and leaves no zombie.
    const bool timedOut = ended <= 0;
    if (timedOut) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    RemoveFakeTimeLeftovers(options, pid);
    return timedOut ? -1 : Status(status);
}

bool IsRoot() {
    return geteuid() == 0;
}

std::string TempPattern(const std::string& name) {
    const char* dir = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. The name "dovrin-e2e" then gives "/tmp/dovrin-e2e-XXXXXX";
    // mkstemp and mkdtemp need the six X's at the very end.
    return std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/" + name + "-XXXXXX";
}

TempDir::TempDir() {
    std::string name = TempPattern("dovrin-dir");
    path = mkdtemp(name.data()) != nullptr ? name : "";
    EXPECT_FALSE(path.empty()) << "mkdtemp: " << std::strerror(errno);
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The error_code overload reports a failed removal without throwing, which a destructor must
    // not do.
    std::filesystem::remove_all(path, ignored);
}

// A file that cannot be opened gives an empty string, the same as an empty file; Exists tells the
// two apart.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void WriteFile(const std::string& path, const std::string& content) {
    // Replaces earlier content. The temporary stream is flushed and closed at the end of the
    // statement, so a run started next sees the whole file.
    std::ofstream(path, std::ios::binary) << content;
}

bool Exists(const std::string& path) {
    struct stat info {};
    // lstat does not follow links, so a symbolic link whose target is missing still exists here.
    return lstat(path.c_str(), &info) == 0;
}

namespace {

// Every LASTTIME.TXT under `directory`, with what it holds.
std::map<std::string, std::string> Records(const std::string& directory) {
    std::map<std::string, std::string> records;
    std::error_code error;
    // Both the constructor and increment take `error`, so a missing directory yields an empty map
    // instead of an exception.
    for (auto it = std::filesystem::recursive_directory_iterator(directory, error);
         it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (it->path().filename() == "LASTTIME.TXT" && it->is_regular_file()) {
            const std::string path = std::filesystem::relative(it->path(), directory).string();
            records[path] = ReadFile(it->path().string());
        }
    }
    return records;
}

std::string Shown(const std::vector<std::string>& args) {
    std::string shown = "dovrin";
    for (const std::string& arg : args) {
        // The brackets keep spaces and empty arguments visible: "a b" and "" show as dovrin [a b]
        // [].
        shown += " [" + arg + "]";
    }
    return shown;
}

} // namespace

void ExpectRun(const std::string& directory, const Expected& expected) {
    // Taken before the run, so that records already there are not mistaken for ones it wrote.
    const std::map<std::string, std::string> before = Records(directory);
    const RunResult run = RunDovrin({.args = expected.args, .directory = directory});
    const std::string shown = Shown(expected.args);
    EXPECT_EQ(run.status, expected.status) << shown;
    for (int row = 0; row < Rows; ++row) {
        const std::size_t index = static_cast<std::size_t>(row);
        // Rows beyond the expected ones must be blank, so stray output lower on the screen fails
        // the test too.
        const std::string wanted = index < expected.rows.size() ? expected.rows[index] : "";
        EXPECT_EQ(run.Row(row), wanted) << shown << ", row " << row;
    }
    EXPECT_EQ(run.standardOutput, "") << shown;
    std::map<std::string, std::string> changed;
    for (const auto& [path, content] : Records(directory)) {
        const auto old = before.find(path);
        // A record counts as changed when it is new or its content differs; one rewritten with the
        // same bytes goes unnoticed.
        if (old == before.end() || old->second != content) {
            changed[path] = content;
        }
    }
    if (expected.written.empty()) {
        // The message is built only when the check fails, which is when `changed` has a first
        // element to name.
        EXPECT_TRUE(changed.empty()) << shown << " wrote " << changed.begin()->first;
        return;
    }
    EXPECT_EQ(changed.size(), 1u) << shown;
    const auto record = changed.find(expected.written);
    // ASSERT and not EXPECT, because the checks below dereference `record`.
    ASSERT_NE(record, changed.end()) << shown << " did not write " << expected.written;
    EXPECT_EQ(record->second.size(), 64u) << shown;
    EXPECT_EQ(record->second.rfind(RecordStart(), 0), 0u) << shown;
}

std::vector<std::string> SuccessRows() {
    std::vector<std::string> rows = BannerLines();
    rows.push_back(SuccessLine());
    return rows;
}

std::vector<std::string> FailureRows(const std::string& shownPath) {
    std::vector<std::string> rows = BannerLines();
    // 80 characters a row: a UTF-8 character takes one column, whatever its length.
    std::string row;
    int columns = 0;
    for (const char c : FailureLine(shownPath)) {
        // UTF-8 continuation bytes have the form 10xxxxxx and start no character: in C3 A9 only C3
        // counts. Wrapping waits for the next character, so a line of 100 ASCII characters makes
        // rows of 80 and 20, while exactly 80 stay one row.
        const bool starts = (static_cast<unsigned char>(c) & 0xC0u) != 0x80u;
        if (starts && columns == Columns) {
            rows.push_back(row);
            row.clear();
            columns = 0;
        }
        row += c;
        columns += starts ? 1 : 0;
    }
    rows.push_back(row);
    rows.push_back("");
    return rows;
}

std::vector<std::string> HelpRows() {
    std::vector<std::string> rows = BannerLines();
    for (const std::string& line : HelpLines()) {
        rows.push_back(line);
    }
    return rows;
}

std::string LogText(const std::vector<std::string>& rows) {
    std::string text;
    for (const std::string& row : rows) {
        text += row + "\n";
    }
    return text;
}

// A missing file gives no lines, since ReadFile returns an empty string for it. A last line
// without a newline is still kept.
std::vector<std::string> TraceLines(const std::string& path) {
    std::vector<std::string> lines;
    std::istringstream in(ReadFile(path));
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The first line at or after `from` that begins with `start` and contains `part`, or lines.size()
// when there is none, so the result must be checked before it is used as an index. Passing the
// last result plus one goes on to the next match.
std::size_t FindCall(const std::vector<std::string>& lines, const std::string& start,
                     const std::string& part, std::size_t from) {
    for (std::size_t i = from; i < lines.size(); ++i) {
        if (lines[i].rfind(start, 0) == 0 && lines[i].find(part) != std::string::npos) {
            return i;
        }
    }
    return lines.size();
}

long Returned(const std::string& line) {
    // The last " = " is taken, as the arguments may contain one themselves: "close(3) = 0" gives
    // 0.
    const std::size_t equals = line.rfind(" = ");
    if (equals == std::string::npos) {
        return -1;
    }
    char* end = nullptr;
    const long value = std::strtol(line.c_str() + equals + 3, &end, 10);
    // When no digits were read, `end` has not moved and the result is -1, which is also what a
    // call that returned -1 gives.
    return end != line.c_str() + equals + 3 ? value : -1;
}
