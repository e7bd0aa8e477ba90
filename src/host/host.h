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
    // True where the host has split the line already (POSIX argv, the Windows command line as
    // its C runtime splits it): each non-empty piece is one argument as it stands. False where
    // the host hands over the raw line (DOS): the pieces are split by the run's own rule.
    bool hostSplit;
    // True where the host may have cut the line at its end (DOS, whose shell passes at most
    // 126 characters): an argument that runs to the end of the last piece may be incomplete,
    // and blanks or switches at the end may hide the directory that followed them.
    bool mayBeCut = false;
    // True where users give long options (POSIX): --help and --version are answered there, on
    // standard output. On DOS and Windows they stay directory names, as every other long
    // argument does everywhere.
    bool longOptions = false;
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

// What the console's destination is; the console derives from it how colours go out, how lines
// end and which bytes show as glyphs.
enum class HostConsoleKind : std::uint8_t {
    Log,      // a file or a pipe: plain text, LF, no bell; from 128 up only well-formed UTF-8
    Terminal, // takes control sequences for colours: CR LF, the bell; the UTF-8 rule of a log
    Console,  // a Windows console, given attributes: CR LF, the bell; the UTF-8 rule of a log,
              // which the host shows as the console's own wide characters
    PcScreen, // the PC's own, given attributes and obeying no control sequence: every byte from
              // 32 up, DEL included, shows as its glyph
};

// Where the console's output goes, as the host found it.
struct HostConsole {
    HostConsoleKind kind;
    // What the run starts in: the attribute under the cursor on the PC screen, what new text
    // gets on a Windows console, and the PC default where neither is known. A terminal always
    // starts in its own colours, which stand for the PC default.
    std::uint8_t cellAttribute;
    const char* term;    // TERM, or nullptr; only a terminal heeds it
    const char* noColor; // NO_COLOR, or nullptr
};

// An open record file: the host's descriptor or handle, and the size the file had when it was
// opened, which tells HostCutFile whether an older, longer record left anything to cut.
struct HostFile {
    std::intptr_t handle = -1;
    std::uint64_t size = 0;
};

// Keeps what the host needs of the process's start; called first, by the entry point.
void HostStart(int argc, char** argv);

HostTail HostCommandTail();

// False when the clock cannot be broken down into local time or its year does not fit.
bool HostReadClock(HostClockReading* reading);

// The separator of this host's paths: what each "\" of a path handed to HostCreateFile stands
// for, and so what the run's messages show it as ('/' on POSIX, '\' on DOS and Windows).
char HostPathSeparator();

// A path's bytes: UTF-8 on Windows, which takes names in UTF-16; as they are on POSIX and DOS.
// Opens the file at `path`, NUL-terminated, for writing (a "\" stands for HostPathSeparator),
// creating it when it does not exist. Every host writes an existing file over from its start,
// never empties it first. POSIX and Windows refuse a link named as the record (a symbolic link,
// a file of more than one hard link; on Windows a junction or mount point too), POSIX a file that
// would block; DOS creates only a file that is not there.
// False when it could not be opened.
bool HostCreateFile(const char* path, HostFile* file);

// True only when all `size` bytes were stored.
bool HostWriteFile(HostFile file, const char* bytes, std::size_t size);

// Cuts the file to `size` bytes when it is longer, dropping what an older, longer record left
// behind; called right after the write of those bytes. A file of `size` bytes or fewer is not
// touched, so a reader never sees it change length, and a file that has no length to cut (a
// device) is no failure.
bool HostCutFile(HostFile file, std::size_t size);

// Commits the data to the disk and closes the file; true only when both succeeded. The close
// is tried whatever the commit gave. DOS before 3.3 has no commit: there the close alone.
bool HostCloseFile(HostFile file);

// Sends bytes to standard output, apart from the console; true only when all were written. The
// answers to --help and --version are all that goes there.
bool HostWriteOutput(const char* bytes, std::size_t size);

// Opens the console's destination: standard error, or the screen itself.
HostConsole HostOpenConsole();

// Sends bytes to the console's destination. Console output has no failure path. The console
// never ends a write inside a UTF-8 character, so a host may convert each write on its own.
void HostWriteConsole(const char* bytes, std::size_t size);

// The attribute of what is written from now on, on a console that takes attributes.
void HostSetConsoleAttribute(std::uint8_t attribute);

// The room a host keeps for the reset that a signal sends, and for the sequence that shows the
// run's colour again after a stop. The console checks at compile time that what it hands over
// fits.
inline constexpr std::size_t HostInterruptResetRoom = 8;
inline constexpr std::size_t HostResumeColorRoom = 16;

// Bytes (at most HostInterruptResetRoom) that a signal ending or stopping the run sends first,
// giving a terminal its colours back; empty where nothing was sent colours, and then no signal
// is caught. Called once, at the start.
void HostSetInterruptReset(std::string_view reset);

// Bytes (at most HostResumeColorRoom) that show the run's current colour again on a terminal
// that a stop (Ctrl-Z) gave its own colours back, once the run goes on; called before each write
// to the console, with what the terminal shows once that write is out.
void HostSetResumeColor(std::string_view sequence);

[[noreturn]] void HostEndProcess(int status);
