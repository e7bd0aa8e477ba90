// The attribute of a PC text-mode cell, and the colour rule that changes it.
#pragma once

#include <cstdint>

// Bits 0-3 foreground, bits 4-6 background, bit 7 blink.
using TextAttribute = std::uint8_t;

// The colour rule: a number of 16 or more gives its low four bits with blink on.
constexpr TextAttribute ApplyColorRule(TextAttribute current, std::uint8_t color) {
    const unsigned value = (color & 0xF0u) != 0 ? ((color & 0x0Fu) | 0x80u) : color;
    return static_cast<TextAttribute>((current & 0x70u) | value);
}
