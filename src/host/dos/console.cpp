// The MS-DOS host's console: the PC text screen itself, through the video BIOS. Each write
// starts where the cursor is then, so that a line DOS wrote meanwhile (its disk-swap prompt, the
// ^C it echoes for a Ctrl-C) stays whole and the run's text follows it.
#include "host/dos/services.h"
#include "host/host.h"

namespace {

// The text screen as the video BIOS gives it, and where the run writes next.
struct PcScreen {
    std::uint8_t page; // the one shown
    std::uint8_t columns;
    std::uint8_t rows;
    std::uint8_t row;
    std::uint8_t column;
    std::uint8_t attribute; // of the next character, and of a line the screen scrolls in
};
PcScreen Screen{};

std::uint16_t PageInBh() {
    return static_cast<std::uint16_t>(Screen.page << 8);
}

void ReadCursor() {
    std::uint16_t cursor = 0;
    Video(0x0300, PageInBh(), 0, 0, &cursor);
    Screen.row = static_cast<std::uint8_t>(cursor >> 8);
    Screen.column = static_cast<std::uint8_t>(cursor);
}

void PlaceCursor() {
    Video(0x0200, PageInBh(), 0, static_cast<std::uint16_t>(Screen.row << 8 | Screen.column));
}

// Down one line; on the bottom line the screen moves up and the new line is blank in the
// attribute in force.
void LineFeed() {
    if (Screen.row + 1 < Screen.rows) {
        ++Screen.row;
        return;
    }
    Video(0x0601, static_cast<std::uint16_t>(Screen.attribute << 8), 0,
          static_cast<std::uint16_t>((Screen.rows - 1) << 8 | (Screen.columns - 1)));
}

void PutGlyph(char glyph) {
    PlaceCursor();
    Video(static_cast<std::uint16_t>(0x0900 | static_cast<unsigned char>(glyph)),
          static_cast<std::uint16_t>(PageInBh() | Screen.attribute), 1, 0);
    if (++Screen.column == Screen.columns) {
        Screen.column = 0;
        LineFeed();
    }
}

} // namespace

HostConsole HostOpenConsole() {
    std::uint16_t bx = 0;
    const std::uint16_t mode = Video(0x0F00, 0, 0, 0, nullptr, &bx);
    Screen.page = static_cast<std::uint8_t>(bx >> 8);
    Screen.columns = static_cast<std::uint8_t>(mode >> 8);
    // The BIOS keeps the last row's number here from the EGA on; before it, 25 rows.
    const std::uint8_t lastRow = FarByte(0x40, 0x84);
    Screen.rows = static_cast<std::uint8_t>(lastRow != 0 ? lastRow + 1 : 25);
    // Under the cursor: each write finds the cursor anew.
    const std::uint16_t cell = Video(0x0800, PageInBh(), 0, 0);
    Screen.attribute = static_cast<std::uint8_t>(cell >> 8);
    return {.kind = HostConsoleKind::PcScreen,
            .cellAttribute = Screen.attribute,
            .term = nullptr,
            .noColor = nullptr};
}

void HostWriteConsole(const char* bytes, std::size_t size) {
    ReadCursor();
    for (std::size_t i = 0; i < size; ++i) {
        const char byte = bytes[i];
        if (byte == '\r') {
            Screen.column = 0;
        } else if (byte == '\n') {
            LineFeed();
        } else if (byte == '\a') {
            Video(0x0E07, PageInBh(), 0, 0); // shows nothing
        } else {
            PutGlyph(byte);
        }
    }
    PlaceCursor();
}

void HostSetConsoleAttribute(std::uint8_t attribute) {
    Screen.attribute = attribute;
}
