// The operating-system services the run needs, and nothing else. One implementation per host
// is chosen by the build; tests link a fake in its place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// The command tail as the host hands it over.
struct HostTail {
    std::span<const char* const> pieces;
    // True where the shell has already split the line (POSIX argv): each non-empty piece is one
    // argument as it stands. False where the host hands over the raw line (DOS, Windows): the
    // pieces are split by the run's own rule.
    bool split;
    // True where the host may have cut the line at its end (DOS, whose shell passes at most
    // 126 characters): an argument that runs to the end of the last piece may be incomplete.
    bool mayBeCut = false;
};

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
    bool isTerminal;            // a terminal or screen (CR LF, the bell), not a log (LF, no bell)
    bool takesAttributes;       // a console that is given attributes, not sequences
    bool readsUtf8;      // bytes from 128 up pass only as well-formed UTF-8; else code page glyphs
    const char* term;    // TERM, or nullptr
    const char* noColor; // NO_COLOR, or nullptr
    // A screen that obeys no control sequence (the PC's own): every byte from 32 up, DEL
    // included, shows as its glyph.
    bool showsEveryByte = false;
};

using HostFile = std::intptr_t; // a descriptor or a handle

// Keeps what the host needs of the process's start; called first, by the entry point.
void HostStart(int argc, char** argv);

HostTail HostCommandTail();

// False when the clock cannot be broken down into local time or its year does not fit.
bool HostReadClock(HostClockReading* reading);

// Opens the file at `path`, NUL-terminated, for writing (a "\" stands for the host's separator),
// creating it when it does not exist. POSIX and DOS write an existing file over from its start,
// not emptied first; POSIX refuses a symbolic link or a file that would block, DOS creates only
// a file that is not there. Windows empties it, as its create call does. False when it could
// not be opened.
bool HostCreateFile(const char* path, HostFile* file);

// True only when all `size` bytes were stored.
bool HostWriteFile(HostFile file, const char* bytes, std::size_t size);

// Cuts the file to `size` bytes, dropping what an older, longer record left behind; called
// right after the write of those bytes. A file that has no length to cut (a device) is no
// failure.
bool HostCutFile(HostFile file, std::size_t size);

// Commits the data to the disk and closes the file; true only when both succeeded. The close
// is tried whatever the commit gave. DOS before 3.3 has no commit: there the close alone.
bool HostCloseFile(HostFile file);

// Opens the console's destination: standard error, or the screen itself.
HostConsole HostOpenConsole();

// Sends bytes to the console's destination. Console output has no failure path.
void HostWriteConsole(const char* bytes, std::size_t size);

// The attribute of what is written from now on, on a console that takes attributes.
void HostSetConsoleAttribute(std::uint8_t attribute);

[[noreturn]] void HostEndProcess(int status);
