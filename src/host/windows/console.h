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

// Ends the process with `status`, by the first thread to come here or to the console control
// handler: a later one waits until that ends it.
[[noreturn]] void WinEndProcess(std::uint32_t status);

// Whether a thread is ending the process: Ctrl-C's, or the run's own end.
bool WinEnding();

// What runs, on a thread of its own, when Ctrl-C, Ctrl-Break or the console's closing is about
// to end the process; then the process ends with STATUS_CONTROL_C_EXIT (0xC000013A), as Windows'
// own handling ends it, also when that comes before this call. The console control handler is
// installed as the process starts; false when it could not be.
bool WinOnInterrupt(void (*handler)());
