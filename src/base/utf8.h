// UTF-8 as every layer reads it: one well-formed character at a time.
#pragma once

#include <cstddef>
#include <string_view>

// How many bytes from the start of `text` form one well-formed UTF-8 character, 1 to 4, with its
// code point in `*codePoint`; 0 when they form none, also when `text` is empty or ends inside
// one. The shortest form only: no surrogate (U+D800-U+DFFF) and nothing past U+10FFFF.
constexpr std::size_t Utf8Length(std::string_view text, char32_t* codePoint) {
    if (text.empty()) {
        return 0;
    }
    const auto first = static_cast<unsigned char>(text[0]);
    if (first < 0x80u) {
        *codePoint = first;
        return 1;
    }
    // The second byte's range rules out the overlong forms, the surrogates and what lies past
    // U+10FFFF; the others are any continuation byte.
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (first >= 0xC2 && first <= 0xDF) {
        length = 2;
    } else if (first >= 0xE0 && first <= 0xEF) {
        length = 3;
        low = first == 0xE0 ? 0xA0 : 0x80;
        high = first == 0xED ? 0x9F : 0xBF;
    } else if (first >= 0xF0 && first <= 0xF4) {
        length = 4;
        low = first == 0xF0 ? 0x90 : 0x80;
        high = first == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (text.size() < length) {
        return 0;
    }
    char32_t code = first & (0x7Fu >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if (next < (i == 1 ? low : 0x80u) || next > (i == 1 ? high : 0xBFu)) {
            return 0;
        }
        code = code << 6 | (next & 0x3Fu);
    }
    *codePoint = code;
    return length;
}
