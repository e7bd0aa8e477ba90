// The C library functions a DOS program of ours needs; there is no C library on this target.
// The code calls memcpy, memchr, strlen and strcmp; GCC may emit calls to memcpy, memmove,
// memset and memcmp of its own, even freestanding, for copies, clears and comparisons. Each is
// defined here under a name of its own, which native tests call beside the host's C library;
// dos.ld gives them the C library's names in a DOS program. The copies are string
// instructions, so the optimiser cannot turn them into calls to themselves. The direction flag
// is clear from the start-up on.
#include "host/dos/libc.h"

extern "C" {

void* DosMemcpy(void* to, const void* from, std::size_t size) {
    void* result = to;
    asm volatile("rep movsb" : "+D"(to), "+S"(from), "+c"(size) : : "memory");
    return result;
}

void* DosMemmove(void* to, const void* from, std::size_t size) {
    auto* out = static_cast<unsigned char*>(to);
    const auto* in = static_cast<const unsigned char*>(from);
    if (out <= in || out >= in + size) {
        return DosMemcpy(to, from, size);
    }
    while (size > 0) {
        --size;
        out[size] = in[size];
    }
    return to;
}

void* DosMemset(void* to, int byte, std::size_t size) {
    void* result = to;
    asm volatile("rep stosb" : "+D"(to), "+c"(size) : "a"(byte) : "memory");
    return result;
}

int DosMemcmp(const void* a, const void* b, std::size_t size) {
    const auto* left = static_cast<const unsigned char*>(a);
    const auto* right = static_cast<const unsigned char*>(b);
    for (std::size_t i = 0; i < size; ++i) {
        if (left[i] != right[i]) {
            return left[i] < right[i] ? -1 : 1;
        }
    }
    return 0;
}

void* DosMemchr(const void* from, int byte, std::size_t size) {
    const auto* in = static_cast<const unsigned char*>(from);
    for (std::size_t i = 0; i < size; ++i) {
        if (in[i] == static_cast<unsigned char>(byte)) {
            return const_cast<unsigned char*>(in + i);
        }
    }
    return nullptr;
}

std::size_t DosStrlen(const char* text) {
    std::size_t length = 0;
    while (text[length] != '\0') {
        ++length;
    }
    return length;
}

int DosStrcmp(const char* a, const char* b) {
    while (*a != '\0' && *a == *b) {
        ++a;
        ++b;
    }
    return static_cast<unsigned char>(*a) - static_cast<unsigned char>(*b);
}

} // extern "C"
