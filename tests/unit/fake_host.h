// A host for the unit tests: a clock that gives the readings it is told, a file system of one
// file that can fail at each step, a console that keeps its bytes, and an end that unwinds.
#pragma once

#include "host/host.h"

#include <functional>
#include <string>
#include <vector>

// Thrown by HostEndProcess so a test can call a procedure that never returns.
struct EndOfRun {
    int status;
};

enum class FileFault { None, Create, Write, ShortWrite, Cut, Close };

struct FakeHost {
    std::vector<HostClockReading> readings; // one per reading; the last repeats
    std::size_t clockReads = 0;
    bool clockFails = false; // the reading cannot be broken down into local time
    FileFault fault = FileFault::None;
    // "tail", "clock", "create PATH", "write N", "cut N", "close", "output" for each write to
    // standard output, and "console" for each write to the console.
    std::vector<std::string> calls;
    std::string file; // what is in the file: an older record until written over
    bool fileOpen = false;
    HostConsole console{.kind = HostConsoleKind::Terminal,
                        .cellAttribute = 0x07,
                        .term = "xterm",
                        .noColor = nullptr};
    std::string screen;                     // the console's bytes, and {XX} for each attribute set
    std::vector<std::uint8_t> attributes;   // each attribute set, in order
    std::vector<std::string> consoleWrites; // the bytes of each write to the console
    std::string resumeColor; // what the console last said shows its colour again after a stop
    std::vector<std::string> resumeAtWrite; // resumeColor as each write to the console arrived
    std::vector<const char*> tail;
    bool tailHostSplit = true;    // argv as a shell split it, or one raw line
    bool tailMayBeCut = false;    // the host may have cut the tail at its end
    bool tailLongOptions = false; // --help and --version are switches, as on POSIX
    char pathSeparator = '\\';    // what a "\" of a path stands for: '/' as on POSIX
    std::string output;           // what went to standard output
    bool outputFails = false;     // standard output takes nothing (closed, full)
};

FakeHost& Fake();
void ResetFake();

// The calls to the file and the clock, without the console's and standard output's writes and
// the command tail.
std::vector<std::string> FileCalls();

// Runs `step` to its ending; the status it ended with, or -1 when it returned.
int RunToEnd(const std::function<void()>& step);

// 1992-03-03 09:05:07.42, a Tuesday.
HostClockReading Reading(std::uint16_t year, std::uint16_t month, std::uint16_t day,
                         std::uint16_t dayOfWeek, std::uint16_t hour, std::uint16_t minute,
                         std::uint16_t second, std::uint16_t hundredths = 0);
