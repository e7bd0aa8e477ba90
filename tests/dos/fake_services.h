// The DOS calls a test stands in for: one file that is there or not, a step told to fail with
// the error DOS would give, and a record of every call.
#pragma once

#include <cstdint>
#include <string>

enum class DosStep { None, Open, Create, Write, ShortWrite, Cut, Commit, Close };

// DOS's error codes that the tests give.
constexpr std::uint16_t PathNotFound = 3;
constexpr std::uint16_t AccessDenied = 5;
// What a call returns after the critical-error handler answered Fail.
constexpr std::uint16_t FailedOnCriticalError = 0x53;

// Thrown by DosExit, so that a test can call what never returns.
struct DosEnded {
    std::uint8_t status;
};

struct FakeDos {
    std::uint16_t version = 0x070A; // what FreeDOS reports, 7.10
    bool exists = true;             // the file is there for the open to find
    std::string file;               // what is in it
    DosStep failing = DosStep::None;
    std::uint16_t error = AccessDenied; // what the failing step returns
    std::string calls; // one line per file call, in order: "open NAME", "write N", "commit", ...
    std::size_t position = 0;
    bool open = false;
};

FakeDos& Dos();

// The text screen that the video BIOS calls act on: 80 x 25 cells of glyph and attribute, the
// cursor on page 0. A call that moves nothing else, such as the bell's, only counts.
struct FakeScreen {
    std::uint8_t row = 0;
    std::uint8_t column = 0;
    unsigned char glyphs[25][80] = {};
    std::uint8_t attributes[25][80] = {};
    int bells = 0;
};

FakeScreen& PcScreen();

// The row's glyphs up to its last one that is not blank.
std::string ScreenRow(int row);

// The PSP's tail as DOS would leave it: the length byte, then the characters and a CR.
void SetTail(std::uint8_t length, const std::string& characters);
