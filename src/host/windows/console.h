// Thin wrappers over the Win32 console, so that a test can stand in for the console.
#pragma once

#include <cstddef>
#include <cstdint>

using WinHandle = void*;

// The console screen buffer (CONOUT$), or nullptr without a console.
WinHandle WinOpenConsole();

WinHandle WinStandardError();

// A cell of the screen buffer: its column and its row.
struct WinCell {
    std::int16_t column;
    std::int16_t row;
};

// Where the cursor stands; false when the console cannot tell.
bool WinCursorPosition(WinHandle console, WinCell* cursor);

// The attribute of one cell; false when it cannot be read.
bool WinCellAttribute(WinHandle console, WinCell cell, std::uint16_t* attribute);

void WinSetAttribute(WinHandle console, std::uint16_t attribute);

void WinWrite(WinHandle handle, const char* bytes, std::size_t size);

// SetConsoleCtrlHandler: `handler` runs, on a thread of its own, when Ctrl-C, Ctrl-Break or the
// console's closing is about to end the process; the default handling follows when it returns
// false. False when it could not be installed.
bool WinOnInterrupt(bool (*handler)());
