// A Windows console a test stands in for: the attribute under the cursor it is told, away from
// the screen's corner and on a screen of other attributes, and a record of what the host did
// with it.
#pragma once

#include <cstdint>
#include <string>

struct FakeConsole {
    bool present = true;                // CONOUT$ opens
    bool readable = true;               // the cell under the cursor can be read
    std::uint16_t cellAttribute = 0x07; // under the cursor
    std::int16_t cursorColumn = 17;
    std::int16_t cursorRow = 5;
    std::uint16_t otherCells = 0x4E; // every cell but the cursor's
    std::string console;             // text, and {XX} for each attribute set
    std::string standardError;
    void (*interruptHandler)() = nullptr; // what Ctrl-C would run before the process ends
};

FakeConsole& Console();
