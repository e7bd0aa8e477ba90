// Thin wrappers over the Win32 console, so that a test can stand in for the console.
#pragma once

#include <cstddef>
#include <cstdint>

using WinHandle = void*;

// The console screen buffer (CONOUT$), or nullptr without a console.
WinHandle WinOpenConsole();

WinHandle WinStandardError();

// The attribute new text gets (wAttributes), what the shell writes in; false when the console
// cannot tell.
bool WinTextAttribute(WinHandle console, std::uint16_t* attribute);

void WinSetAttribute(WinHandle console, std::uint16_t attribute);

// WriteConsoleW of UTF-16 units, as the console shows them whatever its code page.
void WinWriteConsole(WinHandle console, const char16_t* units, std::size_t count);

// WriteFile of bytes, to a file or a pipe.
void WinWrite(WinHandle handle, const char* bytes, std::size_t size);

// Whether Ctrl-C, Ctrl-Break or the console's closing has come since the process started. The
// console control handler, installed before the program's own code runs, only records it: the
// main thread ends the run at its next step. One stuck in a call for a second is not waited
// for: the handler then ends the process itself, with STATUS_CONTROL_C_EXIT (0xC000013A).
bool WinInterrupted();

// Ends the process at once with `status`.
[[noreturn]] void WinEndProcess(std::uint32_t status);
