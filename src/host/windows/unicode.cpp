/*
 * Converts between UTF-16 and UTF-8 in both directions, into buffers the caller owns. Towards
 * UTF-8, units go through PutUnit one by one, and a high surrogate is held in Utf8Out until the
 * next unit or EndUnits settles it. Towards UTF-16, NameToUtf16 and TextToUtf16 share PutCharacter
 * but differ on bad bytes and lack of room: the first fails, the second replaces or stops.
 */
#include "host/windows/unicode.h"

#include "base/utf8.h"

namespace {

constexpr char16_t Replacement = 0xFFFD;

bool IsHigh(char32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLow(char32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Any code point up to U+10FFFF, a surrogate included, in the bytes UTF-8 gives it.
void PutCodePoint(Utf8Out& out, char32_t code) {
    // Room is not checked here: the caller's buffer must hold all its units can need.
    char* const at = out.bytes + out.size;
    if (code < 0x80) {
        at[0] = static_cast<char>(code);
        out.size += 1;
    } else if (code < 0x800) {
        at[0] = static_cast<char>(0xC0 | (code >> 6));
        at[1] = static_cast<char>(0x80 | (code & 0x3F));
        out.size += 2;
    } else if (code < 0x10000) {
        at[0] = static_cast<char>(0xE0 | (code >> 12));
        at[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        at[2] = static_cast<char>(0x80 | (code & 0x3F));
        out.size += 3;
    } else {
        at[0] = static_cast<char>(0xF0 | (code >> 18));
        at[1] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        at[2] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        at[3] = static_cast<char>(0x80 | (code & 0x3F));
        out.size += 4;
    }
}

// The next character of `bytes` (not empty) in `units` where it fits `room`: the bytes taken
// (0 when it does not fit) and the units written. `wellFormed` is cleared by a byte that starts
// no character, which is taken alone as U+FFFD.
std::size_t PutCharacter(std::string_view bytes, char16_t* units, std::size_t room,
                         std::size_t* count, bool* wellFormed) {
    char32_t code = 0;
    std::size_t length = Utf8Length(bytes, &code);
    if (length == 0) {
        *wellFormed = false;
        code = Replacement;
        length = 1;
    }
    if (code < 0x10000) {
        if (room < 1) {
            return 0;
        }
        units[0] = static_cast<char16_t>(code);
        *count = 1;
        return length;
    }
    if (room < 2) {
        return 0;
    }
    // U+1F600 less 0x10000 is 0xF600: its top bits, 0x3D, give 0xD83D and its low ten, 0x200, give
    // 0xDE00.
    units[0] = static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
    units[1] = static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
    *count = 2;
    return length;
}

} // namespace

void PutUnit(Utf8Out& out, char16_t unit) {
    if (out.high != 0) {
        const char32_t high = out.high;
        // Cleared on both ways out, so the waiting unit is used once; a second high surrogate
        // after it then waits in its place.
        out.high = 0;
        if (IsLow(unit)) {
            PutCodePoint(out, 0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00));
            return;
        }
        PutCodePoint(out, high);
    }
    if (IsHigh(unit)) {
        out.high = unit;
        return;
    }
    // A low surrogate with no high one before it also comes here.
    PutCodePoint(out, unit);
}

void EndUnits(Utf8Out& out) {
    if (out.high != 0) {
        PutCodePoint(out, out.high);
        out.high = 0;
    }
}

bool NameToUtf16(std::string_view bytes, char16_t* units, std::size_t room) {
    // With no room at all, room - written - 1 would wrap round to a huge number.
    if (room == 0) {
        return false;
    }
    std::size_t written = 0;
    bool wellFormed = true;
    while (!bytes.empty() && wellFormed && bytes[0] != '\0') {
        std::size_t count = 0;
        // One unit is kept for the NUL.
        const std::size_t taken =
            PutCharacter(bytes, units + written, room - written - 1, &count, &wellFormed);
        if (taken == 0) {
            return false;
        }
        written += count;
        bytes.remove_prefix(taken);
    }
    // Both are tested: a NUL stops the loop with bytes left, while a bad last byte is taken and
    // leaves none.
    if (!bytes.empty() || !wellFormed) {
        return false;
    }
    units[written] = u'\0';
    return true;
}

std::size_t TextToUtf16(std::string_view bytes, char16_t* units, std::size_t room,
                        std::size_t* count) {
    std::size_t taken = 0;
    std::size_t written = 0;
    bool wellFormed = true;
    while (taken < bytes.size()) {
        std::size_t put = 0;
        const std::size_t length =
            PutCharacter(bytes.substr(taken), units + written, room - written, &put, &wellFormed);
        // A pair needs two units, so a caller that loops until all is taken must give room for at
        // least two.
        if (length == 0) {
            break;
        }
        taken += length;
        written += put;
    }
    *count = written;
    return taken;
}
