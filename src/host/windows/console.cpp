#include "host/windows/console.h"

#include <atomic>

#include <windows.h>

namespace {

// Set by the main thread, run on the thread that Ctrl-C starts.
std::atomic<void (*)()> InterruptHandler = nullptr;
bool Installed = false;
// Taken by the first thread to end the process.
std::atomic_flag Ending = ATOMIC_FLAG_INIT;

// The process ends here, by the first thread to call it: a later one waits for that end.
[[noreturn]] void EndOnce(bool claimed, DWORD status) {
    if (!claimed) {
        for (;;) {
            Sleep(INFINITE);
        }
    }
    // Not ExitProcess: between the ending of the other threads and its own it runs the DLLs'
    // and the C runtime's clean-up, and a thread that Ctrl-C starts then ends last, leaving
    // wine's process STILL_ACTIVE (0x103) for its status. Nothing is left to clean up: the
    // record is closed and every text was written with WriteFile, unbuffered.
    TerminateProcess(GetCurrentProcess(), status);
    for (;;) {
        Sleep(INFINITE); // the call ends this thread too
    }
}

BOOL WINAPI OnControl(DWORD /*event*/) {
    // Claimed first, so that the run's end sets no colour from here on.
    const bool claimed = !Ending.test_and_set();
    if (void (*const handler)() = InterruptHandler.load(); claimed && handler != nullptr) {
        handler();
    }
    // As the default handling does on Windows; wine's would end the process with status 0,
    // which would pass for a run that succeeded.
    EndOnce(claimed, STATUS_CONTROL_C_EXIT);
}

// The handler goes in before the program's own start-up code runs. The loader calls this while
// it holds its lock, and the thread that a Ctrl-C starts waits for that lock: no Ctrl-C finds
// the process without the handler, even one that comes before the first line of the run.
void NTAPI OnProcessStart(PVOID /*module*/, DWORD reason, PVOID /*reserved*/) {
    if (reason == DLL_PROCESS_ATTACH) {
        Installed = SetConsoleCtrlHandler(OnControl, TRUE) != 0;
    }
}

} // namespace

// The C runtime's TLS directory calls what lies between .CRT$XLA and .CRT$XLZ.
extern "C" __attribute__((section(".CRT$XLB"), used)) const PIMAGE_TLS_CALLBACK DovrinProcessStart =
    OnProcessStart;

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

void WinEndProcess(std::uint32_t status) {
    EndOnce(!Ending.test_and_set(), status);
}

bool WinEnding() {
    return Ending.test();
}

bool WinOnInterrupt(void (*handler)()) {
    InterruptHandler = handler;
    return Installed;
}
