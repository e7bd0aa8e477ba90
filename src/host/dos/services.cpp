// The calls themselves. DOS and the BIOS keep the 16-bit registers they do not answer in, but
// nothing promises the high halves of the 32-bit ones: a resident program of 16-bit code may
// use them and leave them changed. Each call goes through Interrupt, which puts back what the
// compiled code relies on.
#include "host/dos/services.h"

namespace {

// EAX to EDX as an interrupt takes and leaves them, high halves included.
struct Registers {
    std::uint32_t ax;
    std::uint32_t bx = 0;
    std::uint32_t cx = 0;
    std::uint32_t dx = 0;
};

// INT `vector` with `r`; true when it came back with the carry flag clear. Hardware interrupts
// are masked again at once: a call may come back with them enabled, and a handler that breaks
// into the compiled code may leave any 32-bit register's high half changed. EAX to EDX are
// handed back whole, so the compiler keeps nothing of its own in them across the call;
// everything else it relies on is put back: ESI, EDI and EBP whole, DS and ES (which some video
// BIOSes change, and the string instructions read), ESP's high half (0, which 32-bit addressing
// through ESP needs in real mode) and the direction flag (clear, as the string instructions the
// compiler emits expect).
template <std::uint8_t Vector>
bool Interrupt(Registers& r) {
    bool failed = false;
    asm volatile("pushl %%esi\n\t"
                 "pushl %%edi\n\t"
                 "pushl %%ebp\n\t"
                 "pushw %%ds\n\t"
                 "pushw %%es\n\t"
                 "int %[vector]\n\t"
                 "cli\n\t"
                 "popw %%es\n\t"
                 "popw %%ds\n\t"
                 "popl %%ebp\n\t"
                 "popl %%edi\n\t"
                 "popl %%esi\n\t"
                 "movzwl %%sp, %%esp\n\t"
                 "cld"
                 : "=@ccc"(failed), "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx)
                 : [vector] "i"(Vector)
                 : "memory");
    return !failed;
}

std::uint32_t Offset(const void* pointer) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(pointer));
}

// An INT 21h call on a handle or a name: the carry flag says it failed, AX holds the answer.
bool DosCall(std::uint16_t function, std::uint16_t bx, std::uint16_t cx, const void* dx,
             std::uint16_t* ax) {
    Registers r{function, bx, cx, Offset(dx)};
    const bool done = Interrupt<0x21>(r);
    *ax = static_cast<std::uint16_t>(r.ax);
    return done;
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
    Registers r{0x3000};
    Interrupt<0x21>(r);
    return static_cast<std::uint16_t>(r.ax << 8 | (r.ax >> 8 & 0xFFu));
}

DosDate DosReadDate() {
    Registers r{0x2A00};
    Interrupt<0x21>(r);
    return {static_cast<std::uint16_t>(r.cx), static_cast<std::uint8_t>(r.dx >> 8),
            static_cast<std::uint8_t>(r.dx), static_cast<std::uint8_t>(r.ax)};
}

DosTime DosReadTime() {
    Registers r{0x2C00};
    Interrupt<0x21>(r);
    return {static_cast<std::uint8_t>(r.cx >> 8), static_cast<std::uint8_t>(r.cx),
            static_cast<std::uint8_t>(r.dx >> 8), static_cast<std::uint8_t>(r.dx)};
}

void DosExit(std::uint8_t status) {
    asm volatile("int $0x21" : : "a"(0x4C00u | status));
    __builtin_unreachable();
}

std::uint16_t Video(std::uint16_t ax, std::uint16_t bx, std::uint16_t cx, std::uint16_t dx,
                    std::uint16_t* dxOut, std::uint16_t* bxOut) {
    Registers r{ax, bx, cx, dx};
    Interrupt<0x10>(r);
    if (dxOut != nullptr) {
        *dxOut = static_cast<std::uint16_t>(r.dx);
    }
    if (bxOut != nullptr) {
        *bxOut = static_cast<std::uint16_t>(r.bx);
    }
    return static_cast<std::uint16_t>(r.ax);
}

// Through FS, which the compiled code never uses.
std::uint8_t FarByte(std::uint16_t segment, std::uint16_t offset) {
    std::uint8_t byte = 0;
    const std::uint32_t address = offset;
    asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%2), %0" : "=q"(byte) : "r"(segment), "r"(address));
    return byte;
}
