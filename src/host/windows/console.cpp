#include "host/windows/console.h"

#include <atomic>

#include <windows.h>

namespace {

// Set by the console control handler's thread, read by the main thread.
std::atomic<bool> Interrupted = false;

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

// What the handler waits for the main thread to end the run.
constexpr DWORD MainThreadWait = 1000;

// Runs on a thread of its own. It touches nothing the main thread uses: a thread that ends the
// process while another is inside a file call can leave it hanging for ever under wine. Only a
// main thread that does not come to its next step within the wait (a call to a share that does
// not answer) leaves the end to this thread, in whatever colour the console then has. Windows'
// own handling would end the process at once, and wine's with status 0, which would pass for a
// run that succeeded.
BOOL WINAPI OnControl(DWORD /*event*/) {
    Interrupted = true;
    Sleep(MainThreadWait);
    EndNow(STATUS_CONTROL_C_EXIT);
}

// The handler goes in before the program's own start-up code runs. The loader calls this while
// it holds its lock, and the thread that a Ctrl-C starts waits for that lock: no Ctrl-C finds
// the process without the handler, even one that comes before the first line of the run.
void NTAPI OnProcessStart(PVOID /*module*/, DWORD reason, PVOID /*reserved*/) {
    if (reason == DLL_PROCESS_ATTACH) {
        // Without it, Ctrl-C ends the run as Windows' default does.
        static_cast<void>(SetConsoleCtrlHandler(OnControl, TRUE));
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

bool WinInterrupted() {
    return Interrupted.load();
}

void WinEndProcess(std::uint32_t status) {
    EndNow(status);
}
