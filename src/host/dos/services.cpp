// The calls themselves. DOS keeps every register it does not answer in.
#include "host/dos/services.h"

namespace {

// An INT 21h call on a handle or a name: the carry flag says it failed, AX holds the answer.
bool DosCall(std::uint16_t function, std::uint16_t bx, std::uint16_t cx, const void* dx,
             std::uint16_t* ax) {
    bool failed = false;
    std::uint16_t answer = 0;
    asm volatile("int $0x21"
                 : "=@ccc"(failed), "=a"(answer)
                 : "a"(function), "b"(bx), "c"(cx), "d"(dx)
                 : "memory");
    *ax = answer;
    return !failed;
}

} // namespace

bool DosOpenToWrite(const char* name, std::uint16_t* result) {
    return DosCall(0x3D01, 0, 0, name, result);
}

bool DosCreate(const char* name, std::uint16_t* result) {
    return DosCall(0x3C00, 0, 0, name, result);
}

bool DosWrite(std::uint16_t handle, const void* bytes, std::uint16_t count,
              std::uint16_t* written) {
    return DosCall(0x4000, handle, count, bytes, written);
}

bool DosCommit(std::uint16_t handle) {
    std::uint16_t ax = 0;
    return DosCall(0x6800, handle, 0, nullptr, &ax);
}

bool DosClose(std::uint16_t handle) {
    std::uint16_t ax = 0;
    return DosCall(0x3E00, handle, 0, nullptr, &ax);
}

std::uint16_t DosVersion() {
    std::uint16_t ax = 0x3000;
    asm volatile("int $0x21" : "+a"(ax) : : "ebx", "ecx");
    return static_cast<std::uint16_t>(ax << 8 | ax >> 8);
}

DosDate DosReadDate() {
    std::uint16_t dx = 0;
    std::uint16_t cx = 0;
    std::uint16_t ax = 0x2A00;
    asm volatile("int $0x21" : "+a"(ax), "=c"(cx), "=d"(dx));
    return {cx, static_cast<std::uint8_t>(dx >> 8), static_cast<std::uint8_t>(dx),
            static_cast<std::uint8_t>(ax)};
}

DosTime DosReadTime() {
    std::uint16_t dx = 0;
    std::uint16_t cx = 0;
    std::uint16_t ax = 0x2C00;
    asm volatile("int $0x21" : "+a"(ax), "=c"(cx), "=d"(dx));
    return {static_cast<std::uint8_t>(cx >> 8), static_cast<std::uint8_t>(cx),
            static_cast<std::uint8_t>(dx >> 8), static_cast<std::uint8_t>(dx)};
}

void DosExit(std::uint8_t status) {
    asm volatile("int $0x21" : : "a"(0x4C00u | status));
    __builtin_unreachable();
}

// BP (and on some machines DS) do not survive every video BIOS call.
std::uint16_t Video(std::uint16_t ax, std::uint16_t bx, std::uint16_t cx, std::uint16_t dx,
                    std::uint16_t* dxOut, std::uint16_t* bxOut) {
    asm volatile("pushw %%bp\n\tpushw %%ds\n\tint $0x10\n\tpopw %%ds\n\tpopw %%bp"
                 : "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx)
                 :
                 : "memory", "esi", "edi");
    if (dxOut != nullptr) {
        *dxOut = dx;
    }
    if (bxOut != nullptr) {
        *bxOut = bx;
    }
    return ax;
}

// Through FS, which the compiled code never uses.
std::uint8_t FarByte(std::uint16_t segment, std::uint16_t offset) {
    std::uint8_t byte = 0;
    const std::uint32_t address = offset;
    asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%2), %0" : "=q"(byte) : "r"(segment), "r"(address));
    return byte;
}
