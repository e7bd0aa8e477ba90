// The three C library functions that the program's own code calls, given by the program itself:
// each one the C library gives costs every run its binding at start-up (immediate binding
// resolves every call before the first instruction of the program), and these are short loops
// over the few bytes a run handles. Only the program links them: its calls and the compiler's
// bind to these, and, hidden, they are no part of what the program exports, so the C library's
// calls and those of a preloaded library stay their own. Declared here, not through <cstring>,
// whose declarations carry the C library's attributes.
#include <cstddef>

extern "C" {

[[gnu::visibility("hidden")]] void* memcpy(void* to, const void* from, std::size_t size) {
    auto* out = static_cast<unsigned char*>(to);
    const auto* in = static_cast<const unsigned char*>(from);
    for (std::size_t i = 0; i < size; ++i) {
        out[i] = in[i];
    }
    return to;
}

[[gnu::visibility("hidden")]] void* memchr(const void* from, int byte, std::size_t size) {
    const auto* in = static_cast<const unsigned char*>(from);
    for (std::size_t i = 0; i < size; ++i) {
        if (in[i] == static_cast<unsigned char>(byte)) {
            return const_cast<unsigned char*>(in + i);
        }
    }
    return nullptr;
}

[[gnu::visibility("hidden")]] std::size_t strlen(const char* text) {
    std::size_t length = 0;
    while (text[length] != '\0') {
        ++length;
    }
    return length;
}

} // extern "C"
