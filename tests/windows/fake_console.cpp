#include "fake_console.h"

#include "host/windows/console.h"

#include <cstdio>
#include <cstdlib>

namespace {

int ConsoleHandle = 0;
int ErrorHandle = 0;

} // namespace

FakeConsole& Console() {
    static FakeConsole console;
    return console;
}

WinHandle WinOpenConsole() {
    return Console().present ? &ConsoleHandle : nullptr;
}

WinHandle WinStandardError() {
    return &ErrorHandle;
}

bool WinCursorPosition(WinHandle console, WinCell* cursor) {
    if (console != &ConsoleHandle) {
        return false;
    }
    *cursor = {Console().cursorColumn, Console().cursorRow};
    return true;
}

bool WinCellAttribute(WinHandle console, WinCell cell, std::uint16_t* attribute) {
    if (console != &ConsoleHandle || !Console().readable) {
        return false;
    }
    const bool underCursor =
        cell.column == Console().cursorColumn && cell.row == Console().cursorRow;
    *attribute = underCursor ? Console().cellAttribute : Console().otherCells;
    return true;
}

void WinSetAttribute(WinHandle console, std::uint16_t attribute) {
    char marker[16];
    std::snprintf(marker, sizeof marker, "{%04X}", attribute);
    (console == &ConsoleHandle ? Console().console : Console().standardError) += marker;
}

void WinWrite(WinHandle handle, const char* bytes, std::size_t size) {
    (handle == &ConsoleHandle ? Console().console : Console().standardError).append(bytes, size);
}

bool WinOnInterrupt(void (*handler)()) {
    Console().interruptHandler = handler;
    return true;
}

bool WinEnding() {
    return false; // the host's tests never end the run
}

void WinEndProcess(std::uint32_t /*status*/) {
    std::abort(); // the host's tests never end the run: reaching here is their fault
}
