// The DOS and video BIOS calls the DOS programs make, one inline function each. Real mode, tiny
// model: every pointer is an offset in the one segment that DS, ES and SS all hold.
#pragma once

#include <cstdint>

inline bool DosCreate(const char* name, std::uint16_t* handle) {
    std::uint16_t ax = 0x3C00;
    bool failed = false;
    asm volatile("int $0x21" : "=@ccc"(failed), "+a"(ax) : "c"(0), "d"(name) : "memory");
    *handle = ax;
    return !failed;
}

// Never with a count of 0: that truncates the file where it stands.
inline bool DosWrite(std::uint16_t handle, const void* bytes, std::uint16_t count,
                     std::uint16_t* written) {
    std::uint16_t ax = 0x4000;
    bool failed = false;
    asm volatile("int $0x21"
                 : "=@ccc"(failed), "+a"(ax)
                 : "b"(handle), "c"(count), "d"(bytes)
                 : "memory");
    *written = ax;
    return !failed;
}

inline bool DosClose(std::uint16_t handle) {
    std::uint16_t ax = 0x3E00;
    bool failed = false;
    asm volatile("int $0x21" : "=@ccc"(failed), "+a"(ax) : "b"(handle) : "memory");
    return !failed;
}

[[noreturn]] inline void DosExit(std::uint8_t status) {
    asm volatile("int $0x21" : : "a"(0x4C00u | status));
    __builtin_unreachable();
}

// Video BIOS: BP (and on some machines DS) do not survive every call.
inline std::uint16_t Video(std::uint16_t ax, std::uint16_t bx, std::uint16_t cx, std::uint16_t dx,
                           std::uint16_t* dxOut = nullptr, std::uint16_t* bxOut = nullptr) {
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

// A byte outside the segment, reached through FS, which the compiled code never uses.
inline std::uint8_t FarByte(std::uint16_t segment, std::uint16_t offset) {
    std::uint8_t byte = 0;
    const std::uint32_t address = offset;
    asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%2), %0" : "=q"(byte) : "r"(segment), "r"(address));
    return byte;
}
