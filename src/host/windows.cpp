// The Windows host: the raw command line, one GetLocalTime reading, the record file flushed
// before it is closed, and the console's own attributes.
#include "host/host.h"
#include "host/windows_command_line.h"
#include "host/windows_console.h"

#include <cstdlib>

#include <windows.h>

namespace {

const char* Tail[1] = {""};
WinHandle Console = nullptr;
bool ConsoleTakesAttributes = false;

} // namespace

void HostStart(int /*argc*/, char** /*argv*/) {
    // Windows, like DOS, hands the program one line; it is split by the run's own rule.
    Tail[0] = SkipProgramName(GetCommandLineA());
}

HostTail HostCommandTail() {
    return {Tail, false};
}

bool HostReadClock(HostClockReading* reading) {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    *reading = {
        now.wYear, now.wMonth,  now.wDay,    now.wDayOfWeek,
        now.wHour, now.wMinute, now.wSecond, static_cast<std::uint16_t>(now.wMilliseconds / 10)};
    return true;
}

bool HostCreateFile(std::string_view path, HostFile* file) {
    char name[256];
    if (path.size() >= sizeof name) {
        return false;
    }
    path.copy(name, path.size());
    name[path.size()] = '\0';
    const HANDLE handle =
        CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    *file = reinterpret_cast<HostFile>(handle);
    return handle != INVALID_HANDLE_VALUE;
}

bool HostWriteFile(HostFile file, const char* bytes, std::size_t size) {
    DWORD written = 0;
    return WriteFile(reinterpret_cast<HANDLE>(file), bytes, static_cast<DWORD>(size), &written,
                     nullptr) != 0 &&
           written == size;
}

bool HostCutFile(HostFile file, std::size_t /*size*/) {
    // The file was emptied when it was opened; this cuts it where the write left off.
    return SetEndOfFile(reinterpret_cast<HANDLE>(file)) != 0;
}

bool HostCloseFile(HostFile file) {
    const HANDLE handle = reinterpret_cast<HANDLE>(file);
    const bool flushed = FlushFileBuffers(handle) != 0;
    const bool closed = CloseHandle(handle) != 0;
    return flushed && closed;
}

HostConsole HostOpenConsole() {
    std::uint16_t attribute = 0x07;
    Console = WinOpenConsole();
    ConsoleTakesAttributes = Console != nullptr && WinCursorAttribute(Console, &attribute);
    if (!ConsoleTakesAttributes) {
        Console = WinStandardError();
        attribute = 0x07;
    }
    return {static_cast<std::uint8_t>(attribute & 0xFFu),
            ConsoleTakesAttributes,
            ConsoleTakesAttributes,
            false,
            std::getenv("TERM"),
            std::getenv("NO_COLOR")};
}

void HostWriteConsole(const char* bytes, std::size_t size) {
    WinWrite(Console, bytes, size);
}

void HostSetConsoleAttribute(std::uint8_t attribute) {
    // The console has no blink: the low seven bits as they are.
    if (ConsoleTakesAttributes) {
        WinSetAttribute(Console, attribute & 0x7Fu);
    }
}

void HostEndProcess(int status) {
    ExitProcess(static_cast<UINT>(status));
}
