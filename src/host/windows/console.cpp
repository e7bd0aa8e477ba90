#include "host/windows/console.h"

#include <windows.h>

namespace {

bool (*InterruptHandler)() = nullptr;

BOOL WINAPI OnControl(DWORD /*event*/) {
    return InterruptHandler() ? TRUE : FALSE;
}

} // namespace

WinHandle WinOpenConsole() {
    const HANDLE console =
        CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    return console == INVALID_HANDLE_VALUE ? nullptr : console;
}

WinHandle WinStandardError() {
    return GetStdHandle(STD_ERROR_HANDLE);
}

bool WinCursorPosition(WinHandle console, WinCell* cursor) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(console, &info) == 0) {
        return false;
    }
    *cursor = {info.dwCursorPosition.X, info.dwCursorPosition.Y};
    return true;
}

bool WinCellAttribute(WinHandle console, WinCell cell, std::uint16_t* attribute) {
    WORD read = 0;
    DWORD count = 0;
    if (ReadConsoleOutputAttribute(console, &read, 1, COORD{cell.column, cell.row}, &count) == 0 ||
        count != 1) {
        return false;
    }
    *attribute = read;
    return true;
}

void WinSetAttribute(WinHandle console, std::uint16_t attribute) {
    SetConsoleTextAttribute(console, attribute);
}

void WinWrite(WinHandle handle, const char* bytes, std::size_t size) {
    while (size > 0) {
        DWORD written = 0;
        const DWORD chunk = size > 0x10000 ? 0x10000 : static_cast<DWORD>(size);
        if (WriteFile(handle, bytes, chunk, &written, nullptr) == 0 || written == 0) {
            return; // nowhere to show it; the console has no failure path
        }
        bytes += written;
        size -= written;
    }
}

bool WinOnInterrupt(bool (*handler)()) {
    const bool installed = InterruptHandler != nullptr;
    InterruptHandler = handler;
    return installed || SetConsoleCtrlHandler(OnControl, TRUE) != 0;
}
