// A Windows console a test stands in for: the attribute it writes new text in, and a record of
// what the host did with it.
#pragma once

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
    void (*interruptHandler)() = nullptr; // what Ctrl-C would run before the process ends
};

FakeConsole& Console();
