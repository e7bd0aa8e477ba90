// The Windows host: the wide command line split as the C runtime splits it, one GetLocalTime
// reading, the record file rewritten in place and flushed before it is closed, and the console's
// own attributes and wide characters, its attribute put back also when Ctrl-C ends the run. The
// run calls the host at each of its steps: where Ctrl-C has come, the host ends the run there,
// on the main thread, never in the middle of the record.
#include "host/host.h"
#include "host/windows/command_line.h"
#include "host/windows/console.h"
#include "host/windows/file.h"
#include "host/windows/reparse.h"
#include "host/windows/unicode.h"

#include <cstdlib>
#include <cwchar>

#include <windows.h>

namespace {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows' wide characters are UTF-16 units");

WinArguments Arguments{};
// The program's own path, as long as Windows makes one.
wchar_t ModulePath[CommandLineUnits + 1];

WinHandle Console = nullptr;
bool ConsoleTakesAttributes = false;
// The whole attribute new text got at the start, what the shell writes in. Its bit 7 and high
// byte are background intensity and display bits on this console, not blink.
std::uint16_t StartCell = 0x07;

// What the console is handed at a time, in UTF-16.
constexpr std::size_t ConsoleUnits = 1024;

WinFile AsWinFile(HostFile file) {
    return reinterpret_cast<WinFile>(file.handle);
}

std::u16string_view Units(const wchar_t* text, std::size_t length) {
    return {reinterpret_cast<const char16_t*>(text), length};
}

bool SameFileName(std::u16string_view one, std::u16string_view other) {
    return CompareStringOrdinal(reinterpret_cast<const wchar_t*>(one.data()),
                                static_cast<int>(one.size()),
                                reinterpret_cast<const wchar_t*>(other.data()),
                                static_cast<int>(other.size()), TRUE) == CSTR_EQUAL;
}

// The start attribute whole, bit 7 and high byte included, so that a light theme is the shell's
// again.
void PutStartBack() {
    if (ConsoleTakesAttributes) {
        WinSetAttribute(Console, StartCell);
    }
}

// Called before each step the run takes that Ctrl-C may cut short: the start of the console,
// the opening of the record, each text and colour, the end. A record being written is finished
// and closed first, whole, and the next step ends the run as interrupted.
void EndIfInterrupted() {
    if (WinInterrupted()) {
        PutStartBack();
        WinEndProcess(STATUS_CONTROL_C_EXIT);
    }
}

} // namespace

void HostStart(int /*argc*/, char** /*argv*/) {
    // The wide line, never the ANSI one, whose code page swaps what it lacks for a look-alike.
    const wchar_t* const wide = GetCommandLineW();
    // Windows holds at most CommandLineUnits units in a command line, so none is ever cut here.
    const std::size_t length = wide == nullptr ? 0 : std::wcslen(wide);
    const std::u16string_view line =
        Units(wide, length > CommandLineUnits ? CommandLineUnits : length);
    // Without the program's own name, no "/" ends the name it was started by.
    const DWORD module = GetModuleFileNameW(nullptr, ModulePath, CommandLineUnits + 1);
    const std::u16string_view path = Units(ModulePath, module <= CommandLineUnits ? module : 0);
    SplitArguments(Slice(line, ProgramNameEnd(line, path, SameFileName)), &Arguments);
}

HostTail HostCommandTail() {
    return {.pieces = {Arguments.pieces, Arguments.count}, .hostSplit = true};
}

bool HostReadClock(HostClockReading* reading) {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    *reading = {
        now.wYear, now.wMonth,  now.wDay,    now.wDayOfWeek,
        now.wHour, now.wMinute, now.wSecond, static_cast<std::uint16_t>(now.wMilliseconds / 10)};
    return true;
}

char HostPathSeparator() {
    return '\\'; // paths go to Windows as typed
}

namespace {

// A reparse point that is not a link, opened again through it: `file` and `facts` become the
// file it holds, once it shows to be the one first opened (not another, put in the name's
// place since). False when it is a link or cannot be shown to be the same file; then only the
// first handle is left open.
bool OpenThroughReparsePoint(const char* path, WinFile* file, WinFileFacts* facts) {
    std::uint32_t tag = 0;
    if (!WinReparseTag(*file, &tag) || ReparsePointIsALink(tag)) {
        return false;
    }
    const WinFile held = WinReopenFile(path);
    if (held == nullptr) {
        return false;
    }
    WinFileFacts heldFacts{};
    if (!WinInspectFile(held, &heldFacts) || heldFacts.volume != facts->volume ||
        heldFacts.index != facts->index) {
        static_cast<void>(WinCloseFile(held));
        return false;
    }
    // Nothing was written through the reparse point's own handle.
    static_cast<void>(WinCloseFile(*file));
    *file = held;
    *facts = heldFacts;
    return true;
}

} // namespace

bool HostCreateFile(const char* path, HostFile* file) {
    EndIfInterrupted();
    WinFile opened = WinOpenFile(path);
    if (opened == nullptr) {
        return false;
    }
    // One look gives the links, the identity and the size. A link named as the record (a
    // symbolic link, a junction, or a second name of another file) is closed untouched, and so
    // is whatever it points at: one planted by anyone who can write the directory must not aim
    // the run at another file.
    WinFileFacts facts{};
    const bool usable = WinInspectFile(opened, &facts) &&
                        (!facts.reparsePoint || OpenThroughReparsePoint(path, &opened, &facts)) &&
                        facts.links <= 1;
    if (!usable) {
        static_cast<void>(WinCloseFile(opened));
        return false;
    }
    *file = {.handle = reinterpret_cast<std::intptr_t>(opened), .size = facts.size};
    return true;
}

bool HostWriteFile(HostFile file, const char* bytes, std::size_t size) {
    std::size_t written = 0;
    return WinWriteFile(AsWinFile(file), bytes, size, &written) && written == size;
}

bool HostCutFile(HostFile file, std::size_t size) {
    // A file no longer than the record needs no cut; under wine, one at the file's own size
    // writes a NUL past its end first, which a reader could see.
    if (file.size <= size) {
        return true;
    }
    // The whole record was written from offset 0, so the file pointer stands at its end: what an
    // older, longer record left after it goes.
    return WinSetEndOfFile(AsWinFile(file));
}

bool HostCloseFile(HostFile file) {
    // Both are attempted: the handle is closed even when the data could not be committed.
    const bool flushed = WinFlushFile(AsWinFile(file));
    const bool closed = WinCloseFile(AsWinFile(file));
    return flushed && closed;
}

bool HostWriteOutput(const char* bytes, std::size_t size) {
    EndIfInterrupted();
    std::size_t written = 0;
    return WinWriteFile(GetStdHandle(STD_OUTPUT_HANDLE), bytes, size, &written) && written == size;
}

HostConsole HostOpenConsole() {
    StartCell = 0x07;
    Console = WinOpenConsole();
    ConsoleTakesAttributes = Console != nullptr && WinTextAttribute(Console, &StartCell);
    EndIfInterrupted(); // before the banner, once there is an attribute to put back
    if (!ConsoleTakesAttributes) {
        // No console: plain UTF-8 to standard error, a log (LF, no bell).
        Console = WinStandardError(); // StartCell is still 0x07: set only on success
    }
    // TERM describes a terminal that takes sequences, which a Windows console is not.
    return {.kind = ConsoleTakesAttributes ? HostConsoleKind::Console : HostConsoleKind::Log,
            .cellAttribute = static_cast<std::uint8_t>(StartCell & 0xFFu),
            .term = nullptr,
            .noColor = std::getenv("NO_COLOR")};
}

void HostWriteConsole(const char* bytes, std::size_t size) {
    EndIfInterrupted();
    if (!ConsoleTakesAttributes) {
        WinWrite(Console, bytes, size);
        return;
    }
    // Wide characters, whatever the console's code page. Each write ends on a whole character,
    // and each part converted here does too.
    std::string_view text{bytes, size};
    while (!text.empty()) {
        char16_t units[ConsoleUnits];
        std::size_t count = 0;
        text.remove_prefix(TextToUtf16(text, units, ConsoleUnits, &count));
        WinWriteConsole(Console, units, count);
    }
}

void HostSetConsoleAttribute(std::uint8_t attribute) {
    // The console has no blink, and its bit 7 is the background's intensity: every text takes
    // the model's low seven bits, so no text colour (10-15) is ever its background's (0-7), with
    // the start's high byte. The start attribute comes back whole as the process ends.
    EndIfInterrupted();
    if (ConsoleTakesAttributes) {
        WinSetAttribute(Console,
                        static_cast<std::uint16_t>((attribute & 0x7Fu) | (StartCell & 0xFF00u)));
    }
}

void HostSetInterruptReset(std::string_view /*reset*/) {} // the console's attribute is put back

void HostSetResumeColor(std::string_view /*sequence*/) {} // a console run is never stopped

void HostEndProcess(int status) {
    PutStartBack();
    // A Ctrl-C that came after the last text still counts: the run was interrupted.
    WinEndProcess(WinInterrupted() ? STATUS_CONTROL_C_EXIT : static_cast<std::uint32_t>(status));
}
