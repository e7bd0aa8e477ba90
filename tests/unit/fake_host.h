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

enum class FileFault { None, Create, Write, ShortWrite, Close };

struct FakeHost {
    std::vector<HostClockReading> readings; // one per reading; the last repeats
    std::size_t clockReads = 0;
    FileFault fault = FileFault::None;
    std::vector<std::string> calls; // "create PATH", "clock", "write N", "close"
    std::string file;               // what reached the file
    bool fileOpen = false;
    HostConsole console{0x07, true, false, "xterm", nullptr};
    std::string screen; // the console's bytes, and {XX} for each attribute set
    std::vector<const char*> tail;
};

FakeHost& Fake();
void ResetFake();

// Runs `step` to its ending; the status it ended with, or -1 when it returned.
int RunToEnd(const std::function<void()>& step);

// 1992-03-03 09:05:07.42, a Tuesday.
HostClockReading Reading(std::uint16_t year, std::uint16_t month, std::uint16_t day,
                         std::uint16_t dayOfWeek, std::uint16_t hour, std::uint16_t minute,
                         std::uint16_t second, std::uint16_t hundredths = 0);
