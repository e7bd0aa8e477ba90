// The Windows command line as the program gets it (GetCommandLineW): UTF-16, the program's own
// name first, quoted or not, then the arguments as the Microsoft C runtime splits them.
#pragma once

#include <cstddef>
#include <string_view>

// The longest command line Windows holds: a UNICODE_STRING's 32767 UTF-16 units.
constexpr std::size_t CommandLineUnits = 32767;
// Every argument but the last takes a unit of its own and a blank or tab after it.
constexpr std::size_t MostArguments = CommandLineUnits / 2 + 1;
// UTF-8 takes at most 3 bytes a unit (4 for a surrogate pair), and each argument its NUL.
constexpr std::size_t ArgumentBytes = 3 * CommandLineUnits + MostArguments;

// The arguments in order, each NUL-terminated UTF-8 in `bytes`.
struct WinArguments {
    char bytes[ArgumentBytes];
    const char* pieces[MostArguments];
    std::size_t count;
};

// Compares two file names as Windows does, without regard to case.
using SameName = bool (*)(std::u16string_view, std::u16string_view);

// Where the program's name ends in `line`, as the C runtime finds it: at the first blank or tab
// outside double quotes, which group and are no part of the name (so `"dovrin.exe"x` is the
// name dovrin.exex), or to the end of the line; or else at a "/" outside quotes right after the
// program's own file name (the last part of `module`, its path, with or without ".exe"), as cmd
// runs `dovrin/?`. A name that ends in the file name is a path to the program, "/" and all.
std::size_t ProgramNameEnd(std::u16string_view line, std::u16string_view module, SameName same);

// The arguments of `tail`, what follows the program's name (at most CommandLineUnits units; the
// rest is dropped), by the C runtime's rules: blanks and tabs separate and double quotes group;
// inside quotes "" is one literal quote; 2n backslashes before a quote give n backslashes and the
// quote groups, 2n+1 give n and a literal quote; other backslashes stand as they are. An empty
// argument ("") is kept, empty.
void SplitArguments(std::u16string_view tail, WinArguments* arguments);
