// How the attribute model is shown on a terminal: SGR sequences, relative to the attribute the
// run started in, which the terminal shows in its own default colours.
#pragma once

#include "console/attribute.h"

#include <cstddef>
#include <span>

// Longest sequence SgrSequence writes: ESC [ 22;97;47;25 m.
inline constexpr std::size_t MaxSequenceLength = 16;

// Writes into `out` the sequence that takes a terminal showing `shown` to `wanted`, and returns
// its length: 0 when nothing changes.
std::size_t SgrSequence(TextAttribute start, TextAttribute shown, TextAttribute wanted,
                        std::span<char, MaxSequenceLength> out);
