// SCREEN.EXE, the DOS tests' helper, run in DOSBox around each run of DOVRIN.EXE:
//   SCREEN AT row attr   puts the cursor at the start of `row` (decimal) and gives the cell
//                        under it the attribute `attr` (two hex digits), which the run starts in
//   SCREEN DUMP file     writes the 80 x 25 cells of the text screen at B800:0000 (character,
//                        attribute), then the cursor's row and column: 4002 bytes
#include "host/dos_services.h"
#include "host/dos_start.h"

#include <cstddef>

namespace {

constexpr std::uint16_t CellBytes = 80 * 25 * 2;
char Dump[CellBytes + 2];

const char* SkipBlanks(const char* text) {
    while (*text == ' ') {
        ++text;
    }
    return text;
}

bool Starts(const char* text, const char* word) {
    while (*word != '\0') {
        if (*text++ != *word++) {
            return false;
        }
    }
    return true;
}

unsigned HexDigit(char digit) {
    return digit <= '9' ? static_cast<unsigned>(digit - '0')
                        : static_cast<unsigned>((digit | 0x20) - 'a' + 10);
}

int SetCell(const char* arguments) {
    unsigned row = 0;
    while (*arguments >= '0' && *arguments <= '9') {
        row = row * 10 + static_cast<unsigned>(*arguments++ - '0');
    }
    arguments = SkipBlanks(arguments);
    const unsigned attribute = HexDigit(arguments[0]) << 4 | HexDigit(arguments[1]);
    Video(0x0200, 0, 0, static_cast<std::uint16_t>(row << 8));
    const std::uint16_t cell = Video(0x0800, 0, 0, 0);
    Video(static_cast<std::uint16_t>(0x0900 | (cell & 0xFFu)),
          static_cast<std::uint16_t>(attribute), 1, 0);
    return 0;
}

int DumpScreen(const char* arguments) {
    char name[80];
    std::size_t length = 0;
    while (arguments[length] > ' ' && length + 1 < sizeof name) {
        name[length] = arguments[length];
        ++length;
    }
    name[length] = '\0';
    for (std::uint16_t i = 0; i < CellBytes; ++i) {
        Dump[i] = static_cast<char>(FarByte(0xB800, i));
    }
    std::uint16_t cursor = 0;
    Video(0x0300, 0, 0, 0, &cursor);
    Dump[CellBytes] = static_cast<char>(cursor >> 8);
    Dump[CellBytes + 1] = static_cast<char>(cursor);
    std::uint16_t handle = 0;
    std::uint16_t written = 0;
    if (!DosCreate(name, &handle)) {
        return 1;
    }
    const bool wrote = DosWrite(handle, Dump, sizeof Dump, &written) && written == sizeof Dump;
    return DosClose(handle) && wrote ? 0 : 1;
}

} // namespace

int main() {
    const char* command = SkipBlanks(DosCommandTail);
    if (Starts(command, "AT ")) {
        DosExit(static_cast<std::uint8_t>(SetCell(SkipBlanks(command + 3))));
    }
    if (Starts(command, "DUMP ")) {
        DosExit(static_cast<std::uint8_t>(DumpScreen(SkipBlanks(command + 5))));
    }
    DosExit(3);
}
