// How the attribute model is shown on a terminal: SGR sequences, relative to the terminal's own
// default colours.
#pragma once

#include "console/attribute.h"

#include <cstddef>
#include <span>

// Room for the longest sequence SgrSequence writes, ESC [ 22;91;25 m, and to spare.
inline constexpr std::size_t MaxSequenceLength = 16;

// What a terminal's own colours stand for: light grey on black, the PC's default, which is also
// where a run on a terminal starts (a terminal cannot report the attribute under its cursor).
// Its foreground is SGR 39; white, its bright form, is 1;39.
inline constexpr TextAttribute TerminalColors = 0x07;

// Writes into `out` the sequence that takes a terminal showing `shown` to `wanted`, and returns
// its length: 0 when nothing changes. Only the foreground and blink are looked at: a run on a
// terminal keeps the background it starts in, the terminal's own.
std::size_t SgrSequence(TextAttribute shown, TextAttribute wanted,
                        std::span<char, MaxSequenceLength> out);
