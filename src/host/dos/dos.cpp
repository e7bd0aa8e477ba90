// The MS-DOS host: the PSP's tail, the clock from DOS's date and time calls, the record through
// DOS's handle calls, and the PC text screen itself through the video BIOS. The calls
// themselves are in services.cpp, so that this file builds and is tested on any host.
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

// Commit came with DOS 3.3.
bool Commits = false;

// The screen as the run found it and where it writes next.
struct Screen {
    std::uint8_t page;
    std::uint8_t columns;
    std::uint8_t rows;
    std::uint8_t row;
    std::uint8_t column;
    std::uint8_t attribute;
};
Screen Shown{};

void PlaceCursor() {
    Video(0x0200, static_cast<std::uint16_t>(Shown.page << 8), 0,
          static_cast<std::uint16_t>(Shown.row << 8 | Shown.column));
}

// Down one line; on the bottom line the screen moves up and the new line is blank in the
// attribute in force.
void LineFeed() {
    if (Shown.row + 1 < Shown.rows) {
        ++Shown.row;
        return;
    }
    Video(0x0601, static_cast<std::uint16_t>(Shown.attribute << 8), 0,
          static_cast<std::uint16_t>((Shown.rows - 1) << 8 | (Shown.columns - 1)));
}

void PutGlyph(char glyph) {
    PlaceCursor();
    Video(static_cast<std::uint16_t>(0x0900 | static_cast<unsigned char>(glyph)),
          static_cast<std::uint16_t>(Shown.page << 8 | Shown.attribute), 1, 0);
    if (++Shown.column == Shown.columns) {
        Shown.column = 0;
        LineFeed();
    }
}

} // namespace

void HostStart(int /*argc*/, char** /*argv*/) {
    Commits = DosVersion() >= 0x031E;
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
    const bool committed = !Commits || DosCommit(handle);
    const bool closed = DosClose(handle);
    return committed && closed;
}

HostConsole HostOpenConsole() {
    std::uint16_t bx = 0;
    const std::uint16_t mode = Video(0x0F00, 0, 0, 0, nullptr, &bx);
    Shown.page = static_cast<std::uint8_t>(bx >> 8);
    Shown.columns = static_cast<std::uint8_t>(mode >> 8);
    // The BIOS keeps the last row's number here from the EGA on; before it, 25 rows.
    const std::uint8_t lastRow = FarByte(0x40, 0x84);
    Shown.rows = static_cast<std::uint8_t>(lastRow != 0 ? lastRow + 1 : 25);
    std::uint16_t cursor = 0;
    Video(0x0300, static_cast<std::uint16_t>(Shown.page << 8), 0, 0, &cursor);
    Shown.row = static_cast<std::uint8_t>(cursor >> 8);
    Shown.column = static_cast<std::uint8_t>(cursor);
    const std::uint16_t cell = Video(0x0800, static_cast<std::uint16_t>(Shown.page << 8), 0, 0);
    Shown.attribute = static_cast<std::uint8_t>(cell >> 8);
    return {.kind = HostConsoleKind::PcScreen,
            .cellAttribute = Shown.attribute,
            .term = nullptr,
            .noColor = nullptr};
}

void HostWriteConsole(const char* bytes, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        const char byte = bytes[i];
        if (byte == '\r') {
            Shown.column = 0;
        } else if (byte == '\n') {
            LineFeed();
        } else if (byte == '\a') {
            Video(0x0E07, static_cast<std::uint16_t>(Shown.page << 8), 0, 0); // shows nothing
        } else {
            PutGlyph(byte);
        }
    }
    PlaceCursor();
}

void HostSetConsoleAttribute(std::uint8_t attribute) {
    Shown.attribute = attribute;
}

void HostSetInterruptReset(std::string_view /*reset*/) {} // DOS has no signals to end a run

void HostSetResumeColor(std::string_view /*sequence*/) {} // nor any to stop it

void HostEndProcess(int status) {
    DosExit(static_cast<std::uint8_t>(status));
}
