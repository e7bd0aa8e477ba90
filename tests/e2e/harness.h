// Runs the built dovrin as its user meets it: in a pseudo-terminal in raw mode, with standard
// output pointed at a file, and reads the screen back through libvterm.
#pragma once

#include <string>
#include <vector>

struct RunOptions {
    std::vector<std::string> args = {};
    std::string directory = {};        // the working directory
    std::vector<std::string> env = {}; // NAME=VALUE, on top of PATH, TERM=xterm and TZ
    bool terminal = true;              // false: no controlling terminal, standard error kept
    std::string fakeTime = {};         // a FAKETIME value; the clock is faked when set
    long fileSizeLimit = -1;           // RLIMIT_FSIZE in bytes, when not negative
    int uid = -1;                      // run as this user and group, when not negative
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
    std::string raw; // every byte the terminal received
    std::string standardOutput;
    std::string standardError;
    int bells = 0;
    std::vector<std::vector<Cell>> screen; // 25 rows of 80 cells

    std::string Row(int row) const; // trailing blanks dropped
    const Cell& At(int row, int column) const { return screen[row][column]; }
};

RunResult RunDovrin(const RunOptions& options);

// For faults made while a run is going on: starts it without a terminal, in a session of its
// own, standard error on `errorFd`, standard input and output on /dev/null, and returns its
// process id at once (options.terminal is not looked at).
int StartDovrin(const RunOptions& options, int errorFd);

// The status of a run that StartDovrin began (as RunResult.status gives it), or -1 when it had
// not ended within `seconds`; it is then killed.
int WaitDovrin(int pid, const RunOptions& options, double seconds);

// Fills result.screen and result.bells from result.raw.
void ReadScreen(RunResult& result);

// A fresh directory under /tmp, removed with everything in it at the end of the test.
struct TempDir {
    std::string path;
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& content);
bool Exists(const std::string& path);
