// SCREEN.EXE, the DOS tests' helper, run in DOSBox around each run of DOVRIN.EXE:
//   SCREEN AT row attr   puts the cursor at the start of `row` (decimal) and gives the cell
//                        under it the attribute `attr` (two hex digits), which the run starts in
//   SCREEN DUMP file     writes the 80 x 25 cells of the text screen at B800:0000 (character,
//                        attribute), then the cursor's row and column and the count of bells
//                        since AT: 4003 bytes
//   SCREEN HOOK          stays resident, counting the video BIOS's bell calls (INT 10h with
//                        AX = 0E07h), which DOSBox makes no sound or sign of
#include "host/dos/services.h"
#include "host/dos/start.h"

#include <cstddef>

// The count is kept in the BIOS's inter-application area, where every program finds it.
asm(R"(
    .code16
    .text
BellHook:
    cmpw $0x0E07, %ax
    jne 1f
    pushw %ds
    pushw $0x40
    popw %ds
    incb 0xF0
    popw %ds
1:  ljmp *%cs:OldVideo
    .data
OldVideo:
    .long 0xFFFFFFFF
    .code16gcc
)");

extern "C" char BellHook[];
extern "C" char ImageEnd[];
extern "C" std::uint16_t OldVideo[2];

namespace {

constexpr std::uint16_t CellBytes = 80 * 25 * 2;
constexpr std::uint16_t BellCount = 0xF0;
char Dump[CellBytes + 3];

void SetBellCount(std::uint8_t count) {
    const std::uint32_t address = BellCount;
    asm volatile("movw %w0, %%fs\n\tmovb %1, %%fs:(%2)"
                 :
                 : "r"(0x40), "q"(count), "r"(address)
                 : "memory");
}

[[noreturn]] void Hook() {
    std::uint16_t offset = 0;
    std::uint16_t segment = 0;
    asm volatile("pushw %%es\n\tint $0x21\n\tmovw %%es, %w1\n\tpopw %%es"
                 : "=b"(offset), "=r"(segment)
                 : "a"(0x3510)
                 : "memory");
    OldVideo[0] = offset;
    OldVideo[1] = segment;
    asm volatile("int $0x21" : : "a"(0x2510), "d"(BellHook) : "memory");
    SetBellCount(0);
    // Keep the PSP and the image; the stack above it is not needed once resident.
    const auto paragraphs =
        static_cast<std::uint16_t>(16 + (reinterpret_cast<std::uintptr_t>(ImageEnd) + 15) / 16);
    asm volatile("int $0x21" : : "a"(0x3100), "d"(paragraphs) : "memory");
    __builtin_unreachable();
}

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
    SetBellCount(0);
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
    Dump[CellBytes + 2] = static_cast<char>(FarByte(0x40, BellCount));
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
    if (Starts(command, "HOOK")) {
        Hook();
    }
    DosExit(3);
}
