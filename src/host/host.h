// The operating-system services the run needs, and nothing else. One implementation per host
// is chosen by the build; tests link a fake in its place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// One reading of the real-time clock, broken down once in local time.
struct HostClockReading {
    std::uint16_t year;
    std::uint16_t month;     // 1-12
    std::uint16_t day;       // 1-31
    std::uint16_t dayOfWeek; // 0 = Sunday
    std::uint16_t hour;
    std::uint16_t minute;
    std::uint16_t second;
    std::uint16_t hundredths;
};

// Where the console's output goes, as the host found it.
struct HostConsole {
    std::uint8_t cellAttribute; // the attribute under the cursor, or the PC default where unknown
    bool isTerminal;            // the destination is a terminal
    bool takesAttributes;       // it is a console that is given attributes, not sequences
    const char* term;           // TERM, or nullptr
    const char* noColor;        // NO_COLOR, or nullptr
};

using HostFile = std::intptr_t; // a descriptor or a handle

// Keeps the process's arguments for HostCommandTail; called first, by the entry point.
void HostStart(int argc, char** argv);

// The command tail: these pieces joined with single blanks.
std::span<const char* const> HostCommandTail();

HostClockReading HostReadClock();

// Creates the file at path (a "\" stands for the host's separator), or truncates it.
// False when it could not be opened.
bool HostCreateFile(std::string_view path, HostFile* file);

// True only when all `size` bytes were stored.
bool HostWriteFile(HostFile file, const char* bytes, std::size_t size);

// Commits the data to the disk and closes the file; true only when both succeeded.
bool HostCloseFile(HostFile file);

// Opens the console's destination: the controlling terminal, else standard error.
HostConsole HostOpenConsole();

// Sends bytes to the console's destination. Console output has no failure path.
void HostWriteConsole(const char* bytes, std::size_t size);

// The attribute of what is written from now on, on a console that takes attributes.
void HostSetConsoleAttribute(std::uint8_t attribute);

[[noreturn]] void HostEndProcess(int status);
