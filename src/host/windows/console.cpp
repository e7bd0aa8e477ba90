#include "host/windows/console.h"

#include <atomic>

#include <windows.h>

namespace {

// Set by the main thread, run on the thread that Ctrl-C starts.
std::atomic<void (*)()> InterruptHandler = nullptr;
bool Installed = false;
// Taken by the first thread to end the process; then its status, once it is ready to end it.
std::atomic_flag Ending = ATOMIC_FLAG_INIT;
std::atomic<DWORD> EndStatus = 0;
std::atomic<bool> EndReady = false;

// Not ExitProcess, which runs the DLLs' and the C runtime's clean-up between the ending of the
// other threads and its own, holding the loader's lock: a thread that Ctrl-C starts meanwhile
// waits for that lock for ever, and the process never ends. Nothing is left to clean up: the
// record is closed and every text was written with WriteFile, unbuffered.
[[noreturn]] void EndNow(DWORD status) {
    TerminateProcess(GetCurrentProcess(), status);
    for (;;) {
        Sleep(INFINITE); // the call ends this thread too
    }
}

// The first thread to come here ends the process with `status`, once `beforeEnd` has run; a
// later one waits until the first is ready, then ends it the same way: a thread that Ctrl-C
// starts while the process ends can outlive the others, and must not keep it alive.
[[noreturn]] void EndOnce(DWORD status, void (*beforeEnd)()) {
    if (Ending.test_and_set()) {
        while (!EndReady.load()) {
            Sleep(1);
        }
        EndNow(EndStatus.load());
    }
    if (beforeEnd != nullptr) {
        beforeEnd();
    }
    EndStatus = status;
    EndReady = true;
    EndNow(status);
}

BOOL WINAPI OnControl(DWORD /*event*/) {
    // As the default handling does on Windows; wine's would end the process with status 0,
    // which would pass for a run that succeeded.
    EndOnce(STATUS_CONTROL_C_EXIT, InterruptHandler.load());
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
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    return console == INVALID_HANDLE_VALUE ? nullptr : console;
}

WinHandle WinStandardError() {
    return GetStdHandle(STD_ERROR_HANDLE);
}

bool WinTextAttribute(WinHandle console, std::uint16_t* attribute) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(console, &info) == 0) {
        return false;
    }
    *attribute = info.wAttributes;
    return true;
}

void WinSetAttribute(WinHandle console, std::uint16_t attribute) {
    SetConsoleTextAttribute(console, attribute);
}

void WinWriteConsole(WinHandle console, const char16_t* units, std::size_t count) {
    static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows' wide characters are UTF-16 units");
    while (count > 0) {
        DWORD written = 0;
        const DWORD chunk = count > 0x8000 ? 0x8000 : static_cast<DWORD>(count);
        if (WriteConsoleW(console, reinterpret_cast<const wchar_t*>(units), chunk, &written,
                          nullptr) == 0 ||
            written == 0) {
            return; // nowhere to show it; the console has no failure path
        }
        units += written;
        count -= written;
    }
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
    EndOnce(status, nullptr);
}

bool WinEnding() {
    return Ending.test();
}

bool WinOnInterrupt(void (*handler)()) {
    InterruptHandler = handler;
    return Installed;
}
