/*
 * Answers the host's Win32 console calls from one shared record, which a test sets up before the
 * run and reads after it. The calls that open, read or write pass through Step, which logs a line
 * and counts it towards a simulated Ctrl-C. Handles are the addresses of two local integers,
 * compared but not read. Ending the process jumps back into the test.
 */
#include "fake_console.h"

#include "host/windows/console.h"
#include "host/windows/unicode.h"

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

void Step(const std::string& call) {
    Console().steps += call + "\n";
    // The call's own line comes before ^C: with interruptAfter 2, the second call logs both. Zero
    // never matches, because the count is already 1 here.
    if (++Console().calls == Console().interruptAfter) {
        Console().steps += "^C\n";
    }
}

WinHandle WinOpenConsole() {
    Step("console");
    return Console().present ? &ConsoleHandle : nullptr;
}

WinHandle WinStandardError() {
    return &ErrorHandle;
}

bool WinTextAttribute(WinHandle console, std::uint16_t* attribute) {
    Step("read the attribute");
    if (console != &ConsoleHandle || !Console().readable) {
        return false;
    }
    *attribute = Console().textAttribute;
    return true;
}

void WinSetAttribute(WinHandle console, std::uint16_t attribute) {
    char marker[16];
    std::snprintf(marker, sizeof marker, "{%04X}", attribute);
    Step(std::string("attribute ") + marker);
    (console == &ConsoleHandle ? Console().console : Console().standardError) += marker;
}

void WinWriteConsole(WinHandle console, const char16_t* units, std::size_t count) {
    Step("text");
    if (console != &ConsoleHandle) {
        Console().standardError += "{wide text to standard error}";
        return;
    }
    Console().wideWrites.emplace_back(units, count);
    // One unit needs at most three bytes of UTF-8; a surrogate pair takes four for its two.
    std::string bytes(3 * count, '\0');
    Utf8Out out{bytes.data()};
    for (std::size_t i = 0; i < count; ++i) {
        PutUnit(out, units[i]);
    }
    EndUnits(out);
    Console().console.append(bytes.data(), out.size);
}

void WinWrite(WinHandle handle, const char* bytes, std::size_t size) {
    Step("text");
    if (handle == &ConsoleHandle) {
        Console().console += "{bytes to the console}";
        return;
    }
    Console().standardError.append(bytes, size);
}

bool WinInterrupted() {
    // Stays true after the moment has passed, as further calls only raise the count.
    return Console().interruptAfter == 0 ||
           (Console().interruptAfter > 0 && Console().calls >= Console().interruptAfter);
}

void WinEndProcess(std::uint32_t status) {
    {
        char line[32];
        std::snprintf(line, sizeof line, "end %08X\n", static_cast<unsigned>(status));
        Console().steps += line;
    }
    Console().endStatus = status;
    if (Console().end == nullptr) {
        std::abort(); // a test that does not expect the run to end
    }
    // Does not return: control resumes at the test's setjmp, which then yields 1.
    std::longjmp(*Console().end, 1);
}
