// Runs the built dovrin as its user meets it: in a pseudo-terminal in raw mode, with standard
// output pointed at a file, and reads the screen back through libvterm.
#pragma once

#include <string>
#include <vector>

// Where the run's standard error goes.
enum class ErrorTo {
    Terminal, // the pseudo-terminal; without one, a file
    File,     // a file, read back into RunResult::standardError
    Pipe,     // a pipe that the test reads to its end
};

// Where the run's standard output goes.
enum class OutputTo {
    File,     // a file, read back into RunResult::standardOutput, or RunOptions::standardOutput
    Terminal, // the pseudo-terminal, whose bytes land in RunResult::raw with the rest
    Pipe,     // a pipe that the test reads to its end into RunResult::standardOutput
};

struct RunOptions {
    std::vector<std::string> args = {};
    std::string directory = {};        // the working directory
    std::vector<std::string> env = {}; // NAME=VALUE, on top of PATH, TERM=xterm and TZ
    bool terminal = true; // false: no controlling terminal (setsid, stdin from /dev/null)
    ErrorTo standardError = ErrorTo::Terminal;
    OutputTo outputTo = OutputTo::File; // Terminal only with a terminal
    // Where standard output goes instead of a file read back into RunResult, such as /dev/full.
    std::string standardOutput = {};
    int umask = -1;            // the run's umask, when not negative; else the test's own
    std::string fakeTime = {}; // a FAKETIME value; the clock is faked when set
    long fileSizeLimit = -1;   // RLIMIT_FSIZE in bytes, when not negative
    int uid = -1;              // run as this user and group, when not negative
    int signalAfterBanner = 0; // sent to the run once the banner has reached its standard error
    int laterSignal = 0;       // sent 200 ms after that one, when not 0
    bool holdOutput = false;   // the terminal is told to take no more output (Ctrl-S) first
    // The terminal's description made non-blocking before the run starts, as a crashed program
    // can leave it: a write to it that cannot go on at once gives EAGAIN.
    bool nonBlocking = false;
    std::vector<int> ignoredSignals = {}; // ignored by the caller, as nohup ignores SIGHUP
    std::string program = DOVRIN_BINARY;
};

struct Cell {
    std::string text; // UTF-8; empty for a blank cell
    int foreground;   // palette index, -1 for the terminal's default
    int background;
    bool bold;
    bool blink;
};

struct RunResult {
    int status = -1; // the exit status, or 128 + signal
    int signal = 0;  // the signal that ended the run, 0 when it exited
    std::string raw; // every byte the terminal received
    std::string standardOutput;
    std::string standardError; // what went to a file or a pipe
    int bells = 0;
    std::vector<std::vector<Cell>> screen; // 25 rows of 80 cells
    // Seconds from the signal sent after the banner to the run's end; negative when none was.
    double secondsAfterSignal = -1;

    std::string Row(int row) const; // trailing blanks dropped
    const Cell& At(int row, int column) const { return screen[row][column]; }
};

// The text of a screen row, trailing blanks dropped.
std::string RowText(const std::vector<Cell>& cells);

RunResult RunDovrin(const RunOptions& options);

// For faults made while a run is going on: starts it without a terminal, in a session of its
// own, standard error on `errorFd`, standard input and output on /dev/null, and returns its
// process id at once (options.terminal is not looked at).
int StartDovrin(const RunOptions& options, int errorFd);

// The status of a run that StartDovrin began (as RunResult.status gives it), or -1 when it had
// not ended within `seconds`; it is then killed.
int WaitDovrin(int pid, const RunOptions& options, double seconds);

// A run as a job of a small shell that leads the pseudo-terminal's session, so that Ctrl-Z and
// the other stop signals reach it: the kernel drops them for an orphaned process group, which a
// session leader's is. The terminal is in raw mode but for echo and the keys that send signals
// (Ctrl-Z). When the job stops, the shell takes the terminal back and writes "$ ", then reads one
// key: "f" goes on in the foreground, "b" in the background (then the shell writes "\r\n$ ").
// When the job has ended, the shell writes "$ " and ends with the job's status.
struct Job {
    int shell = -1;
    int master = -1;
    std::string raw; // every byte the terminal received so far
};
Job StartJob(const RunOptions& options);

// options.program with options.args (and the environment RunDovrin gives) as the session leader
// of a pseudo-terminal in its usual mode, cooked, with echo and the keys that send signals and
// stop output: a real shell, whose job control the test drives by typing. EndJob ends it.
Job StartShell(const RunOptions& options);

// Reads the terminal until `text` has arrived at or after byte `from` of job.raw; false when it
// had not within `seconds`.
bool WaitForOutput(Job& job, const std::string& text, std::size_t from, double seconds);

// Keys typed at the terminal.
void Type(Job& job, const std::string& keys);

// The foreground process group of the job's terminal: the job, while it runs in the foreground.
int ForegroundGroup(const Job& job);

// Reads the terminal to its end (the job is killed when it has not ended within 10 s) and gives
// the shell's status, all the terminal received, and the screen.
RunResult EndJob(Job& job);

// Fills result.screen and result.bells from result.raw.
void ReadScreen(RunResult& result);

// Whether the tests run as root.
bool IsRoot();

// For what only root may do (mknod, mounts outside a user namespace, chattr, running as another
// user): anyone else skips the test, with `why`. Root never skips: what it cannot do fails.
#define REQUIRE_ROOT(why)                                                                          \
    do {                                                                                           \
        if (!IsRoot()) {                                                                           \
            GTEST_SKIP() << "needs root, for " << (why);                                           \
        }                                                                                          \
    } while (false)

// A template for mkstemp or mkdtemp: NAME-XXXXXX in $TMPDIR, or in /tmp when that is unset.
std::string TempPattern(const std::string& name);

// A fresh directory from TempPattern, removed with everything in it at the end of the test.
struct TempDir {
    std::string path;
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
};

// One end-to-end case: the arguments, the exit status, the screen's rows from the top (every
// row below them blank), and the record written, relative to the working directory ("" for
// none). Runs in the pseudo-terminal and also checks that standard output stays empty and that
// no other LASTTIME.TXT under the directory was created or changed.
struct Expected {
    std::vector<std::string> args;
    int status;
    std::vector<std::string> rows;
    std::string written;
};
void ExpectRun(const std::string& directory, const Expected& expected);

// The screen's rows for each ending: the banner, then the success line; the failure line as it
// wraps at 80 columns and an empty line; the help.
std::vector<std::string> SuccessRows();
std::vector<std::string> FailureRows(const std::string& shownPath);
std::vector<std::string> HelpRows();

// The text a log receives: the same lines, each ended by LF.
std::string LogText(const std::vector<std::string>& rows);

// The lines of an strace output file, and the index of the first line at or after `from` that
// begins with `start` and holds `part`; lines.size() when there is none.
std::vector<std::string> TraceLines(const std::string& path);
std::size_t FindCall(const std::vector<std::string>& lines, const std::string& start,
                     const std::string& part, std::size_t from = 0);

// The number that a system call returned, from its strace line ("... = 5"); -1 when none.
long Returned(const std::string& line);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& content);
bool Exists(const std::string& path);
