// Texts as every layer holds them: 8-bit characters in place, with a fixed capacity.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

// NUL-terminated from its first Append on, so that a host can hand the text to the system as
// it is.
template <std::size_t Capacity>
struct FixedText {
    char chars[Capacity + 1];
    std::size_t length = 0;

    std::string_view View() const { return {chars, length}; }
};

// Callers check that a text fits before they build it; what does not fit is dropped.
template <std::size_t Capacity>
void Append(FixedText<Capacity>& text, std::string_view piece) {
    const std::size_t room = Capacity - text.length;
    const std::size_t size = piece.size() < room ? piece.size() : room;
    if (size > 0) { // an empty view may have no data at all, and memcpy must not see it
        std::memcpy(text.chars + text.length, piece.data(), size);
    }
    text.length += size;
    text.chars[text.length] = '\0';
}

// What a Text holds, chosen per host by the build: 255 characters, or fewer where memory is
// short (DOS, whose code, data and stack share one segment that loads in 16 KiB, and whose
// Texts, returned by value, are what fills its stack).
inline constexpr std::size_t TextCapacity = DOVRIN_TEXT_CAPACITY;
static_assert(TextCapacity >= 1 && TextCapacity <= 255, "a text holds at most 255 characters");

using Text = FixedText<TextCapacity>;
