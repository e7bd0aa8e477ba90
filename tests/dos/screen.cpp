// SCREEN.EXE, the DOS tests' helper, run in DOSBox or on FreeDOS around runs of DOVRIN.EXE:
//   SCREEN AT row attr   puts the cursor at the start of `row` (decimal) and gives the cell
//                        under it the attribute `attr` (two hex digits), which the run starts in
//   SCREEN DUMP file     writes the 80 x 25 cells of the text screen at B800:0000 (character,
//                        attribute), then the cursor's row and column and the count of bells
//                        since AT: 4003 bytes
//   SCREEN HOOK          stays resident, counting the video BIOS's bell calls (INT 10h with
//                        AX = 0E07h), which DOSBox makes no sound or sign of, and watching
//                        DOS calls for RUNS
//   SCREEN RUNS prog list results
//                        runs `prog` once for each entry of the file `list`: the tail's length
//                        byte, its bytes (NUL and a full 126 characters included, which no shell
//                        passes), then n and m, a byte each, and f, two bytes, low first: with
//                        n > 0, a Ctrl-C goes into the keyboard buffer just before the program's
//                        n-th DOS call; with m > 0, midnight comes just before its m-th; with
//                        f > 0, the program is loaded with one free block of f paragraphs and
//                        no other (SCREEN holds the rest). Each run starts on a cleared screen,
//                        in the second the list began;
//                        `results` gets, for each, 80 bytes: the status, how DOS ended it (0 by
//                        itself, 1 Ctrl-C, 2 critical error), the count of its DOS calls (DOS's
//                        error code where it could not be loaded), the number of the one the
//                        Ctrl-C came before (0: none) and of the one during which DOS took it
//                        from the keyboard buffer, two bytes each, low first, the function (AH)
//                        of its first 64 calls, the largest free block when it was loaded as
//                        DOS counts it, in paragraphs, and how many bytes of the stack's paint
//                        below SP the run left whole (0: none found), the paragraphs of its
//                        memory block (its PSP's included) and of the block DOS copied the
//                        environment into; then the screen it left, as DUMP writes it. A run that
//                        made fewer DOS calls than its n or m, or that f paragraphs could not load,
//                        ends the list.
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

# The DOS calls of the program that RUNS starts, from its load to its exit, are counted and
# their functions logged; before the chosen one, a Ctrl-C (ASCII 3, the scan code of C) goes
# into the BIOS keyboard buffer, where DOS looks for it when BREAK is ON.
DosHook:
    pushf
    cmpw $0x4B00, %ax
    jne 2f
    movb $0, %cs:Counting
    cmpw $0, %cs:Pending
    je 9f
    pushw %cs:Pending
    popw %cs:Target
    pushw %cs:PendingMidnight
    popw %cs:Midnight
    movw $0, %cs:Pending
    movw $0, %cs:Calls
    movw $0, %cs:Stuffed
    movw $0, %cs:Taken
    movb $1, %cs:Counting
    jmp 9f
2:  cmpb $0, %cs:Counting
    je 9f
    pushw %bx
    incw %cs:Calls
    movw %cs:Calls, %bx
    cmpw $64, %bx
    ja 3f
    movb %ah, %cs:CallLog-1(%bx)
    # A Ctrl-C put in and gone from the buffer since: DOS took it during the call before.
3:  cmpw $0, %cs:Stuffed
    je 5f
    cmpw $0, %cs:Taken
    jne 5f
    pushw %ds
    pushw %ax
    movw $0x40, %ax
    movw %ax, %ds
    movw 0x1A, %ax
    cmpw 0x1C, %ax
    popw %ax
    popw %ds
    jne 5f
    decw %bx
    movw %bx, %cs:Taken
    incw %bx
5:  cmpw %cs:Midnight, %bx
    jne 6f
    # Midnight, as the BIOS timer leaves it: the tick count back to 0, the day passed.
    pushw %ds
    pushw $0x40
    popw %ds
    cli
    movw $0, 0x6C
    movw $0, 0x6E
    movb $1, 0x70
    popw %ds
6:  cmpw %cs:Target, %bx
    jne 4f
    movw %bx, %cs:Stuffed
    pushw %ax
    pushw %cx
    movw $0x0500, %ax
    movw $0x2E03, %cx
    int $0x16
    popw %cx
    popw %ax
4:  popw %bx
    cmpb $0x4C, %ah
    jne 9f
    # The program is done: no Ctrl-C it left unread may reach the shell. Its stack's segment,
    # and the size of its block (one of ours: code, data and stack from PSP + 10h on), for the
    # paint that RUNS reads once it is gone; and the size of the block DOS copied the
    # environment into.
    movb $0, %cs:Counting
    movw %ss, %cs:ChildSegment
    pushw %ds
    pushw %ax
    movw %ss, %ax
    subw $0x11, %ax
    movw %ax, %ds
    movw 3, %ax
    movw %ax, %cs:ChildParagraphs
    movw 0x10+0x2C, %ax             # the PSP's environment segment, and its block's size
    decw %ax
    movw %ax, %ds
    movw 3, %ax
    movw %ax, %cs:ChildEnvironment
    movw $0x40, %ax
    movw %ax, %ds
    cli
    movw 0x1A, %ax
    movw %ax, 0x1C
    popw %ax
    popw %ds
9:  popf
    ljmp *%cs:OldDos

    .data
OldVideo:
    .long 0xFFFFFFFF
OldDos:
    .long 0xFFFFFFFF
    .globl Pending, PendingMidnight, Target, Midnight, Calls, Stuffed, Taken, Counting, CallLog
    .globl ChildSegment, ChildParagraphs, ChildEnvironment
Pending:
    .word 0
Target:
    .word 0
PendingMidnight:
    .word 0
Midnight:
    .word 0
Calls:
    .word 0
Stuffed:
    .word 0
Taken:
    .word 0
ChildSegment:
    .word 0
ChildParagraphs:
    .word 0
ChildEnvironment:
    .word 0
Counting:
    .byte 0
CallLog:
    .fill 64
SavedStack:
    .long 0
    # Back where the compiler expects to be: code after this placed in .data would be padded
    # with zeros, not with no-ops.
    .text
    .code16gcc
)");

extern "C" char BellHook[];
extern "C" char DosHook[];
extern "C" char ImageEnd[];
extern "C" std::uint16_t OldVideo[2];
extern "C" std::uint16_t OldDos[2];
// In the resident copy, reached at the same offsets in its segment.
extern "C" std::uint16_t Pending;
extern "C" std::uint16_t PendingMidnight;
extern "C" std::uint16_t Calls;
extern "C" std::uint16_t Stuffed;
extern "C" std::uint16_t Taken;
extern "C" std::uint8_t Counting;
extern "C" std::uint16_t ChildSegment;
extern "C" std::uint16_t ChildParagraphs;
extern "C" std::uint16_t ChildEnvironment;
extern "C" char CallLog[64];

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

// The vector of an interrupt, as DOS gives it: offset, then segment.
void GetVector(std::uint8_t number, std::uint16_t vector[2]) {
    std::uint16_t offset = 0;
    std::uint16_t segment = 0;
    asm volatile("pushw %%es\n\tint $0x21\n\tmovw %%es, %w1\n\tpopw %%es"
                 : "=b"(offset), "=r"(segment)
                 : "a"(0x3500 | number)
                 : "memory");
    vector[0] = offset;
    vector[1] = segment;
}

[[noreturn]] void Hook() {
    GetVector(0x10, OldVideo);
    GetVector(0x21, OldDos);
    asm volatile("int $0x21" : : "a"(0x2510), "d"(BellHook) : "memory");
    asm volatile("int $0x21" : : "a"(0x2521), "d"(DosHook) : "memory");
    SetBellCount(0);
    // Keep the PSP and the image; the stack above it is not needed once resident.
    const auto paragraphs =
        static_cast<std::uint16_t>(16 + (reinterpret_cast<std::uintptr_t>(ImageEnd) + 15) / 16);
    asm volatile("int $0x21" : : "a"(0x3100), "d"(paragraphs) : "memory");
    __builtin_unreachable();
}

// The segment of the resident copy that HOOK left, or 0 when INT 21h does not lead there.
std::uint16_t Resident() {
    std::uint16_t vector[2];
    GetVector(0x21, vector);
    return vector[0] == reinterpret_cast<std::uintptr_t>(DosHook) ? vector[1] : 0;
}

template <typename T>
T ResidentValue(std::uint16_t segment, const T& variable) {
    T value{};
    auto* bytes = reinterpret_cast<unsigned char*>(&value);
    const auto offset = static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(&variable));
    for (std::uint16_t i = 0; i < sizeof value; ++i) {
        bytes[i] = FarByte(segment, static_cast<std::uint16_t>(offset + i));
    }
    return value;
}

template <typename T>
void SetResident(std::uint16_t segment, T& variable, T value) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
    const std::uint32_t offset = reinterpret_cast<std::uintptr_t>(&variable);
    for (std::uint32_t i = 0; i < sizeof value; ++i) {
        asm volatile("movw %w0, %%fs\n\tmovb %1, %%fs:(%2)"
                     :
                     : "r"(segment), "q"(bytes[i]), "r"(offset + i)
                     : "memory");
    }
}

bool DosOpen(const char* name, std::uint16_t* handle) {
    std::uint16_t ax = 0x3D00;
    bool failed = false;
    asm volatile("int $0x21" : "=@ccc"(failed), "+a"(ax) : "d"(name) : "memory");
    *handle = ax;
    return !failed;
}

bool DosRead(std::uint16_t handle, void* bytes, std::uint16_t count, std::uint16_t* read) {
    std::uint16_t ax = 0x3F00;
    bool failed = false;
    asm volatile("int $0x21"
                 : "=@ccc"(failed), "+a"(ax)
                 : "b"(handle), "c"(count), "d"(bytes)
                 : "memory");
    *read = ax;
    return !failed;
}

// DOS 4Bh, load and execute. Early DOS versions keep no register but CS:IP across it, so the
// stack and the segment registers are put back by hand, from SavedStack.
bool DosExecute(const char* program, const void* block, std::uint16_t* error) {
    bool failed = false;
    std::uint16_t ax = 0x4B00;
    asm volatile("pushl %%ebp\n\t"
                 "pushw %%ds\n\t"
                 "pushw %%es\n\t"
                 "movw %%sp, %%cs:SavedStack\n\t"
                 "movw %%ss, %%cs:SavedStack+2\n\t"
                 "int $0x21\n\t"
                 "cli\n\t"
                 "movw %%cs:SavedStack+2, %%ss\n\t"
                 "movw %%cs:SavedStack, %%sp\n\t"
                 "sti\n\t"
                 "movzwl %%sp, %%esp\n\t"
                 "popw %%es\n\t"
                 "popw %%ds\n\t"
                 "popl %%ebp"
                 : "=@ccc"(failed), "+a"(ax)
                 : "d"(program), "b"(block)
                 : "memory", "ecx", "esi", "edi");
    *error = ax;
    return !failed;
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

// The next word of `arguments`, NUL-terminated in `word`; returns what follows it.
const char* NextWord(const char* arguments, char (&word)[80]) {
    arguments = SkipBlanks(arguments);
    std::size_t length = 0;
    while (arguments[length] > ' ' && length + 1 < sizeof word) {
        word[length] = arguments[length];
        ++length;
    }
    word[length] = '\0';
    return arguments + length;
}

// The tail handed over: its length, the bytes, and the CR that DOS puts after them.
char Tail[128];
char NoFcb[37];
char List[4096];

struct [[gnu::packed]] ExecBlock {
    std::uint16_t environment; // 0: a copy of ours
    std::uint16_t tail[2];     // offset, segment
    std::uint16_t fcb1[2];
    std::uint16_t fcb2[2];
};

bool WriteAll(std::uint16_t handle, const void* bytes, std::uint16_t count) {
    std::uint16_t written = 0;
    return DosWrite(handle, bytes, count, &written) && written == count;
}

// What RUNS writes for each run.
struct [[gnu::packed]] RunReport {
    std::uint8_t status;      // the program's, as a batch file's ERRORLEVEL gets it
    std::uint8_t termination; // how it ended: 0 by itself, 1 Ctrl-C, 2 critical error
    std::uint16_t calls;      // its DOS calls
    std::uint16_t stuffed;    // the call the Ctrl-C came before, or 0
    std::uint16_t taken;      // the call during which DOS took it from the buffer, or 0
    char functions[sizeof CallLog];
    std::uint16_t free;        // the largest free block at the load, in paragraphs
    std::uint16_t stackRoom;   // bytes of the stack's paint left whole
    std::uint16_t paragraphs;  // of the program's memory block, its PSP's included
    std::uint16_t environment; // of the block DOS copied the environment into
};

// ---- Free memory: SCREEN takes every free block, then gives back the end of the largest.

std::uint16_t Ballast[16];
std::size_t BallastBlocks = 0;

// 48h: `segment` is the block's, or on failure the largest free block's size.
bool Allocate(std::uint16_t paragraphs, std::uint16_t* segment) {
    std::uint16_t ax = 0x4800;
    std::uint16_t bx = paragraphs;
    bool failed = false;
    asm volatile("int $0x21" : "=@ccc"(failed), "+a"(ax), "+b"(bx) : : "memory");
    *segment = failed ? bx : ax;
    return !failed;
}

// 49h and 4Ah, on the block at `segment`.
bool Resize(std::uint16_t function, std::uint16_t segment, std::uint16_t paragraphs) {
    std::uint16_t ax = function;
    bool failed = false;
    asm volatile("pushw %%es\n\tmovw %w2, %%es\n\tint $0x21\n\tpopw %%es"
                 : "=@ccc"(failed), "+a"(ax)
                 : "r"(segment), "b"(paragraphs)
                 : "memory");
    return !failed;
}

std::uint16_t LargestFree() {
    std::uint16_t largest = 0;
    return Allocate(0xFFFF, &largest) ? 0 : largest;
}

// Leaves one free block of `paragraphs` and none other; the largest free block then, as DOS
// counts it, or 0 when there was not that much to leave.
std::uint16_t LeaveFree(std::uint16_t paragraphs) {
    for (std::size_t i = 0; i < BallastBlocks; ++i) {
        Resize(0x4900, Ballast[i], 0);
    }
    BallastBlocks = 0;
    std::uint16_t first = 0;
    for (std::uint16_t largest = LargestFree(); largest > 0 && BallastBlocks < 16;
         largest = LargestFree()) {
        if (!Allocate(largest, &Ballast[BallastBlocks])) {
            break;
        }
        first = BallastBlocks++ == 0 ? largest : first;
    }
    // The first block was the largest: cut, it leaves its end free behind a header of one
    // paragraph.
    if (BallastBlocks == 0 || first < paragraphs + 2u ||
        !Resize(0x4A00, Ballast[0], static_cast<std::uint16_t>(first - paragraphs - 1))) {
        return 0;
    }
    return LargestFree();
}

// How much of the paint the start-up left below SP is still whole in the stack of the program
// that ended last: the lowest run of at least 64 bytes of paint in its block. What the stack
// used above it may hold paint too, in locals never written; code and data hold no such run.
std::uint16_t StackRoom(std::uint16_t resident) {
    const std::uint16_t segment = ResidentValue(resident, ChildSegment);
    const std::uint16_t paragraphs = ResidentValue(resident, ChildParagraphs);
    const auto painted = [segment](std::uint32_t at) {
        return (FarByte(segment, static_cast<std::uint16_t>(at)) |
                FarByte(segment, static_cast<std::uint16_t>(at + 1)) << 8) == DosStackPaint;
    };
    std::uint32_t top = paragraphs > 0x10 ? (paragraphs - 0x10u) * 16u : 0;
    top = top > 0xFFF0 ? 0xFFF0 : top;
    std::uint32_t run = 0;
    for (std::uint32_t at = 0; at + 2 <= top; at += 2) {
        if (painted(at)) {
            run += 2;
        } else if (run >= 64) {
            break;
        } else {
            run = 0;
        }
    }
    return static_cast<std::uint16_t>(run >= 64 ? run : 0);
}

// One run of `program` with the tail as it stands in Tail, a Ctrl-C before DOS call `breakAt`
// and midnight before DOS call `midnightAt` (0: none), and `free` paragraphs free (0: as it is).
RunReport RunOnce(std::uint16_t resident, const char* program, std::uint8_t breakAt,
                  std::uint8_t midnightAt, std::uint16_t free) {
    SetResident(resident, Pending, static_cast<std::uint16_t>(breakAt == 0 ? 0xFFFF : breakAt));
    SetResident(resident, PendingMidnight, std::uint16_t{midnightAt});
    std::uint16_t segment = 0;
    asm("movw %%ds, %w0" : "=r"(segment));
    const auto offset = [](const void* at) {
        return static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(at));
    };
    const ExecBlock block{
        0, {offset(Tail), segment}, {offset(NoFcb), segment}, {offset(NoFcb), segment}};
    RunReport report{};
    report.free = free > 0 ? LeaveFree(free) : LargestFree();
    SetResident(resident, ChildParagraphs, std::uint16_t{0});
    SetResident(resident, ChildEnvironment, std::uint16_t{0});
    std::uint16_t error = 0;
    const bool ran = DosExecute(program, &block, &error);
    // A program that DOS ends makes no exit call that the hook sees.
    SetResident(resident, Counting, std::uint8_t{0});
    std::uint16_t status = 0x4D00;
    asm volatile("int $0x21" : "+a"(status) : : "memory");
    report.status = ran ? static_cast<std::uint8_t>(status) : 0xFF;
    report.termination = ran ? static_cast<std::uint8_t>(status >> 8) : 0xFF;
    report.calls = ran ? ResidentValue(resident, Calls) : error;
    report.stuffed = ResidentValue(resident, Stuffed);
    report.taken = ResidentValue(resident, Taken);
    report.stackRoom = ran ? StackRoom(resident) : 0;
    report.paragraphs = ran ? ResidentValue(resident, ChildParagraphs) : 0;
    report.environment = ran ? ResidentValue(resident, ChildEnvironment) : 0;
    for (std::uint16_t i = 0; i < sizeof CallLog; ++i) {
        report.functions[i] = static_cast<char>(FarByte(
            resident, static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(CallLog) + i)));
    }
    return report;
}

void TakeScreen() {
    for (std::uint16_t i = 0; i < CellBytes; ++i) {
        Dump[i] = static_cast<char>(FarByte(0xB800, i));
    }
    std::uint16_t cursor = 0;
    Video(0x0300, 0, 0, 0, &cursor);
    Dump[CellBytes] = static_cast<char>(cursor >> 8);
    Dump[CellBytes + 1] = static_cast<char>(cursor);
    Dump[CellBytes + 2] = static_cast<char>(FarByte(0x40, BellCount));
}

// The start-up's Ctrl-C handler gives way to the one of the shell that started us (DOS keeps
// it in the PSP), so that a program run here meets a Ctrl-C as it would from a batch file.
void GiveBackBreakHandler() {
    std::uint16_t psp = 0;
    asm("movw %%ds, %w0" : "=r"(psp));
    psp = static_cast<std::uint16_t>(psp - 0x10);
    const auto word = [psp](std::uint16_t at) {
        return static_cast<std::uint16_t>(FarByte(psp, at) | FarByte(psp, at + 1) << 8);
    };
    const std::uint16_t offset = word(0x0E);
    const std::uint16_t segment = word(0x10);
    asm volatile("pushw %%ds\n\tmovw %w1, %%ds\n\tint $0x21\n\tpopw %%ds"
                 :
                 : "a"(0x2523), "r"(segment), "d"(offset)
                 : "memory");
}

void ClearScreen() {
    Video(0x0600, 0x0700, 0, 0x184F);
    Video(0x0200, 0, 0, 0);
    SetBellCount(0);
}

// RUNS prog list results: the list holds one entry per run (the tail's length, its bytes, and
// the DOS call to put a Ctrl-C before, or 0); each run starts on a cleared screen, and the
// results get its report and the screen it left.
int RunList(const char* arguments) {
    char program[80];
    char name[80];
    NextWord(NextWord(arguments, program), name);
    const std::uint16_t resident = Resident();
    GiveBackBreakHandler();
    std::uint16_t in = 0;
    std::uint16_t size = 0;
    if (resident == 0 || !DosOpen(name, &in)) {
        return 90;
    }
    const bool read = DosRead(in, List, sizeof List, &size);
    if (!DosClose(in) || !read || size == sizeof List) {
        return 91;
    }
    NextWord(NextWord(NextWord(arguments, program), name), name);
    std::uint16_t out = 0;
    if (!DosCreate(name, &out)) {
        return 92;
    }
    // Each run starts in the second the list began, whatever the one before did to the clock:
    // half through it, since DOS keeps the time in timer ticks and may give back a little less
    // than it was set to.
    std::uint16_t ax = 0x2A00;
    std::uint16_t year = 0;
    std::uint16_t day = 0;
    asm volatile("int $0x21" : "+a"(ax), "=c"(year), "=d"(day) : : "memory");
    ax = 0x2C00;
    std::uint16_t hour = 0;
    std::uint16_t second = 0;
    asm volatile("int $0x21" : "+a"(ax), "=c"(hour), "=d"(second) : : "memory");
    second = static_cast<std::uint16_t>((second & 0xFF00) | 50);
    bool good = true;
    for (std::uint16_t at = 0; good && at < size;) {
        const auto length = static_cast<std::uint8_t>(List[at]);
        good = length <= 126 && at + length + 5u <= size;
        if (!good) {
            break;
        }
        Tail[0] = static_cast<char>(length);
        __builtin_memcpy(Tail + 1, List + at + 1, length);
        Tail[1 + length] = '\r';
        const auto breakAt = static_cast<std::uint8_t>(List[at + 1 + length]);
        const auto midnightAt = static_cast<std::uint8_t>(List[at + 2 + length]);
        const auto free =
            static_cast<std::uint16_t>(static_cast<std::uint8_t>(List[at + 3 + length]) |
                                       static_cast<std::uint8_t>(List[at + 4 + length]) << 8);
        at = static_cast<std::uint16_t>(at + length + 5);
        asm volatile("int $0x21" : : "a"(0x2B00), "c"(year), "d"(day) : "memory");
        asm volatile("int $0x21" : : "a"(0x2D00), "c"(hour), "d"(second) : "memory");
        ClearScreen();
        const RunReport report = RunOnce(resident, program, breakAt, midnightAt, free);
        TakeScreen();
        good = WriteAll(out, &report, sizeof report) && WriteAll(out, Dump, sizeof Dump);
        const unsigned last = breakAt > midnightAt ? breakAt : midnightAt;
        if (report.calls < last) {
            break; // the program made fewer calls: the list has covered them all
        }
        if (free > 0 && report.termination == 0xFF) {
            break; // it did not load: less is no use
        }
    }
    return DosClose(out) && good ? 0 : 1;
}

int DumpScreen(const char* arguments) {
    char name[80];
    NextWord(arguments, name);
    TakeScreen();
    std::uint16_t handle = 0;
    if (!DosCreate(name, &handle)) {
        return 1;
    }
    const bool wrote = WriteAll(handle, Dump, sizeof Dump);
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
    if (Starts(command, "RUNS ")) {
        DosExit(static_cast<std::uint8_t>(RunList(command + 5)));
    }
    DosExit(3);
}
