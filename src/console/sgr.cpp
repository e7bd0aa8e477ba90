#include "console/sgr.h"

#include <string_view>

namespace {

// PC colour order (black, blue, green, cyan, red, magenta, brown, grey) to ANSI order
// (black, red, green, yellow, blue, magenta, cyan, white). Foregrounds: PC 0-7 are SGR 30-37,
// PC 8-15 the bright SGR 90-97. Light grey, the terminal's own foreground, is SGR 39, and white
// is 1;39, so a light theme stays readable.
constexpr char AnsiOrder[8] = {'0', '4', '2', '6', '1', '5', '3', '7'};

constexpr unsigned DefaultForeground = TerminalColors & 0x0Fu;
constexpr unsigned BrightDefault = DefaultForeground | 8u;
// What a sequence changes: the foreground and blink. A terminal keeps its own background.
constexpr unsigned ForegroundAndBlink = 0x8Fu;

// One parameter of the sequence, after the ESC [ that opens it.
void Append(std::span<char, MaxSequenceLength> out, std::size_t& length, std::string_view piece) {
    if (length > 2) {
        out[length++] = ';';
    }
    for (const char character : piece) {
        out[length++] = character;
    }
}

void AppendColor(std::span<char, MaxSequenceLength> out, std::size_t& length, char first,
                 unsigned color) {
    const char code[2] = {first, AnsiOrder[color & 7u]};
    Append(out, length, {code, 2});
}

} // namespace

std::size_t SgrSequence(TextAttribute shown, TextAttribute wanted,
                        std::span<char, MaxSequenceLength> out) {
    if (((shown ^ wanted) & ForegroundAndBlink) == 0) {
        return 0;
    }
    std::size_t length = 0;
    out[length++] = '\x1b';
    out[length++] = '[';

    const unsigned shownForeground = shown & 0x0Fu;
    const unsigned wantedForeground = wanted & 0x0Fu;
    if (shownForeground != wantedForeground) {
        if (wantedForeground == BrightDefault) {
            Append(out, length, "1;39");
        } else {
            if (shownForeground == BrightDefault) {
                Append(out, length, "22");
            }
            if (wantedForeground == DefaultForeground) {
                Append(out, length, "39");
            } else {
                AppendColor(out, length, wantedForeground < 8 ? '3' : '9', wantedForeground);
            }
        }
    }

    if ((shown & 0x80u) != (wanted & 0x80u)) {
        Append(out, length, (wanted & 0x80u) != 0 ? "5" : "25");
    }
    out[length++] = 'm';
    return length;
}
