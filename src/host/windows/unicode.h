// Names and texts between the core, which holds UTF-8, and Windows, which takes UTF-16.
#pragma once

#include <cstddef>
#include <string_view>

// UTF-16 units turned into UTF-8 one at a time, at `bytes`, which has room for 3 bytes a unit:
// a high surrogate waits for the unit after it. A surrogate without its pair becomes the three
// bytes UTF-8 would give it, a form no well-formed UTF-8 holds: such a name can be neither shown
// nor opened, and never turns into another.
struct Utf8Out {
    char* bytes;
    std::size_t size = 0;
    char16_t high = 0; // a high surrogate waiting for its pair, or 0
};

void PutUnit(Utf8Out& out, char16_t unit);

// Puts out a high surrogate still waiting: the units have ended.
void EndUnits(Utf8Out& out);

// Well-formed UTF-8 `bytes` as UTF-16 in `units`, NUL-terminated, for a call that takes a name;
// false when they are not well-formed (as a lone surrogate's bytes never are), hold a NUL, or do
// not fit `room` units with the NUL.
bool NameToUtf16(std::string_view bytes, char16_t* units, std::size_t room);

// As much of `bytes` as fits `room` units, whole characters only, as UTF-16 in `units`; returns
// how many bytes were taken and sets `*count` to the units written. A byte that starts no
// well-formed character becomes U+FFFD.
std::size_t TextToUtf16(std::string_view bytes, char16_t* units, std::size_t room,
                        std::size_t* count);

// `text` from `start` on, at most `count` units of it: substr without the exception it can throw,
// which would link the C++ runtime's whole error machinery (threads, printf) into the program.
constexpr std::u16string_view Slice(std::u16string_view text, std::size_t start,
                                    std::size_t count = std::u16string_view::npos) {
    const std::size_t from = start < text.size() ? start : text.size();
    const std::size_t left = text.size() - from;
    return {text.data() + from, count < left ? count : left};
}
