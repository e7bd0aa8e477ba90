// A Windows console a test stands in for: the attribute it writes new text in, and a record of
// what the host did with it.
#pragma once

#include <csetjmp>
#include <cstdint>
#include <string>
#include <vector>

struct FakeConsole {
    bool present = true;                    // CONOUT$ opens
    bool readable = true;                   // its screen buffer's information can be read
    std::uint16_t textAttribute = 0x07;     // wAttributes: what new text gets
    std::string console;                    // the text as UTF-8, and {XXXX} for each attribute set
    std::vector<std::u16string> wideWrites; // each WriteConsoleW's units
    std::string standardError;
    // Every call the host makes of the console and the file, one a line, "^C" where Ctrl-C came,
    // and the end with its status.
    std::string steps;
    // Ctrl-C comes once this many calls have been made: at once where 0, never where negative.
    int interruptAfter = -1;
    int calls = 0;
    // Where the end of the process goes back to in the test; without it, the end aborts.
    std::jmp_buf* end = nullptr;
    std::uint32_t endStatus = 0;
};

FakeConsole& Console();

// Notes a call in `steps`, and Ctrl-C once its moment has come.
void Step(const std::string& call);
