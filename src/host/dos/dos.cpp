// The MS-DOS host: the PSP's tail, the clock from DOS's date and time calls, and the record
// through DOS's handle calls; the PC text screen is console.cpp's. The calls themselves are in
// services.cpp, so that this file builds and is tested on any host.
#include "host/dos/clock.h"
#include "host/dos/services.h"
#include "host/dos/start.h"
#include "host/host.h"

namespace {

// DOS passes at most this many characters of a line: a tail that long may have been cut.
constexpr std::uint8_t LongestTail = 126;

// The tail, with each NUL in it handed over as a blank: both separate arguments.
char Tail[sizeof DosCommandTail];
const char* TailPieces[1] = {Tail};

// The handle DOS opens for every program as its standard output.
constexpr HostFile StandardOutput{.handle = 1};

// Whether DOS has the commit call, which came with DOS 3.3.
bool DosHasCommit = false;

} // namespace

void HostStart(int /*argc*/, char** /*argv*/) {
    DosHasCommit = DosVersion() >= 0x031E;
    // The start-up stops its copy at 127 characters, all that the PSP holds.
    const std::size_t length = DosTailLength < sizeof Tail ? DosTailLength : sizeof Tail - 1;
    for (std::size_t i = 0; i < length; ++i) {
        Tail[i] = DosCommandTail[i] == '\0' ? ' ' : DosCommandTail[i];
    }
    Tail[length] = '\0';
}

HostTail HostCommandTail() {
    // One line, split by the run's own rule.
    return {.pieces = TailPieces, .hostSplit = false, .mayBeCut = DosTailLength >= LongestTail};
}

bool HostReadClock(HostClockReading* reading) {
    *reading = DosClockReading(DosReadDate, DosReadTime);
    return true;
}

char HostPathSeparator() {
    return '\\'; // the path is handed to DOS as typed
}

bool HostCreateFile(const char* path, HostFile* file) {
    // Written over from its start, never emptied first: only a file that is not there is
    // created. Any other refusal stands, so a read-only file or a directory stays as it is.
    std::uint16_t result = 0;
    bool opened = DosOpenToWrite(path, &result);
    if (!opened && result == DosFileNotFound) {
        opened = DosCreate(path, &result);
    }
    file->handle = result;
    return opened;
}

bool HostWriteFile(HostFile file, const char* bytes, std::size_t size) {
    if (size == 0) {
        return true; // a write of nothing would cut the file
    }
    std::uint16_t written = 0;
    return size < 0xFFFF &&
           DosWrite(static_cast<std::uint16_t>(file.handle), bytes,
                    static_cast<std::uint16_t>(size), &written) &&
           written == size;
}

bool HostWriteOutput(const char* bytes, std::size_t size) {
    return HostWriteFile(StandardOutput, bytes, size);
}

bool HostCutFile(HostFile file, std::size_t /*size*/) {
    // The write left the position at `size`; a write of nothing there cuts what follows. On a
    // device it writes nothing.
    std::uint16_t written = 0;
    return DosWrite(static_cast<std::uint16_t>(file.handle), nullptr, 0, &written);
}

bool HostCloseFile(HostFile file) {
    const auto handle = static_cast<std::uint16_t>(file.handle);
    const bool committed = !DosHasCommit || DosCommit(handle);
    const bool closed = DosClose(handle);
    return committed && closed;
}

void HostSetInterruptReset(std::string_view /*reset*/) {} // DOS has no signals to end a run

void HostSetResumeColor(std::string_view /*sequence*/) {} // nor any to stop it

void HostEndProcess(int status) {
    DosExit(static_cast<std::uint8_t>(status));
}
