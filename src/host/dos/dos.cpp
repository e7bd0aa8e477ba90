// The MS-DOS host: the PSP's tail, the clock from DOS's date and time calls, the record through
// DOS's handle calls, and the PC text screen itself through the video BIOS.
#include "host/dos/clock.h"
#include "host/dos/services.h"
#include "host/dos/start.h"
#include "host/host.h"

namespace {

const char* Tail[1] = {DosCommandTail};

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

DosDate ReadDate() {
    std::uint16_t dx = 0;
    std::uint16_t cx = 0;
    std::uint16_t ax = 0x2A00;
    asm volatile("int $0x21" : "+a"(ax), "=c"(cx), "=d"(dx));
    return {cx, static_cast<std::uint8_t>(dx >> 8), static_cast<std::uint8_t>(dx),
            static_cast<std::uint8_t>(ax)};
}

DosTime ReadTime() {
    std::uint16_t dx = 0;
    std::uint16_t cx = 0;
    std::uint16_t ax = 0x2C00;
    asm volatile("int $0x21" : "+a"(ax), "=c"(cx), "=d"(dx));
    return {static_cast<std::uint8_t>(cx >> 8), static_cast<std::uint8_t>(cx),
            static_cast<std::uint8_t>(dx >> 8), static_cast<std::uint8_t>(dx)};
}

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

void HostStart(int /*argc*/, char** /*argv*/) {}

HostTail HostCommandTail() {
    return {Tail, false}; // one line, split by the run's own rule
}

bool HostReadClock(HostClockReading* reading) {
    *reading = DosClockReading(ReadDate, ReadTime);
    return true;
}

bool HostCreateFile(const char* path, HostFile* file) {
    std::uint16_t handle = 0;
    const bool created = DosCreate(path, &handle);
    *file = handle;
    return created;
}

bool HostWriteFile(HostFile file, const char* bytes, std::size_t size) {
    if (size == 0) {
        return true;
    }
    std::uint16_t written = 0;
    return size < 0xFFFF &&
           DosWrite(static_cast<std::uint16_t>(file), bytes, static_cast<std::uint16_t>(size),
                    &written) &&
           written == size;
}

bool HostCutFile(HostFile /*file*/, std::size_t /*size*/) {
    return true; // the create emptied the file
}

bool HostCloseFile(HostFile file) {
    return DosClose(static_cast<std::uint16_t>(file));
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
    return {.cellAttribute = Shown.attribute,
            .isTerminal = true,
            .takesAttributes = true,
            .readsUtf8 = false,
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

void HostEndProcess(int status) {
    DosExit(static_cast<std::uint8_t>(status));
}
