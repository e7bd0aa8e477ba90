#include "console/console.h"

#include "console/sgr.h"
#include "host/host.h"

#include <cstring>

TextAttribute CurrentAttribute = 0x07;

namespace {

// What the run started in, which the terminal shows as its own colours, and what it shows now.
TextAttribute StartAttribute = 0x07;
TextAttribute ShownAttribute = 0x07;

// How colours reach the destination: not at all, as SGR sequences, or as console attributes.
enum class ColorMode { Plain, Sequences, Attributes };
ColorMode Mode = ColorMode::Plain;

// A terminal gets CR LF and the bell, as the PC screen did; a log gets LF and no bell.
bool ToTerminal = true;
bool ReadsUtf8 = false;
bool ShowsEveryByte = false;

// The whole run's output fits; it goes out after the banner and at the end.
char Output[1024];
std::size_t OutputLength = 0;

void Reserve(std::size_t size) {
    if (OutputLength + size > sizeof Output) {
        FlushConsole();
    }
}

void PutBytes(std::string_view bytes) {
    Reserve(bytes.size());
    std::memcpy(Output + OutputLength, bytes.data(), bytes.size());
    OutputLength += bytes.size();
}

// Brings the destination from what it shows to `wanted`.
void ShowAttribute(TextAttribute wanted) {
    if (Mode == ColorMode::Plain || wanted == ShownAttribute) {
        return;
    }
    if (Mode == ColorMode::Sequences) {
        Reserve(MaxSequenceLength);
        const std::span<char, MaxSequenceLength> room(Output + OutputLength, MaxSequenceLength);
        OutputLength += SgrSequence(StartAttribute, ShownAttribute, wanted, room);
    } else {
        FlushConsole(); // what is held was written in the attribute shown so far
        HostSetConsoleAttribute(wanted);
    }
    ShownAttribute = wanted;
}

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0u) == 0x80u;
}

// `bells`: character 7 sounds the bell; else it shows as "?", as in a name the user gave.
void PutText(std::string_view text, bool bells) {
    while (!text.empty()) {
        if (text[0] == '\a' && bells) {
            if (ToTerminal) {
                PutBytes(text.substr(0, 1)); // the bell shows nothing
            }
            text.remove_prefix(1);
            continue;
        }
        ShowAttribute(CurrentAttribute); // before anything visible
        // A PC screen shows every byte as a glyph; never send a terminal a control.
        const bool glyph = ShowsEveryByte && static_cast<unsigned char>(text[0]) >= 32;
        const std::size_t length = glyph ? 1 : ShownLength(text, ReadsUtf8);
        PutBytes(length > 0 ? text.substr(0, length) : "?");
        text.remove_prefix(length > 0 ? length : 1);
    }
}

} // namespace

bool ConsoleShowsColor(bool isTerminal, const char* term, const char* noColor) {
    const bool dumb = term != nullptr && std::strcmp(term, "dumb") == 0;
    const bool noColorSet = noColor != nullptr && noColor[0] != '\0';
    return isTerminal && !dumb && !noColorSet;
}

std::size_t ShownLength(std::string_view text, bool utf8) {
    const auto first = static_cast<unsigned char>(text[0]);
    if (first < 0x80u) {
        return first >= 32 && first != 127 ? 1 : 0;
    }
    if (!utf8) {
        return 1;
    }
    // The shortest form only, no surrogates, nothing past U+10FFFF, and no C1 control
    // (U+0080-U+009F, C2 80-C2 9F), which a terminal would obey as one.
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (first >= 0xC2 && first <= 0xDF) {
        length = 2;
        low = first == 0xC2 ? 0xA0 : 0x80;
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
    const auto second = static_cast<unsigned char>(text[1]);
    if (second < low || second > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (!IsContinuation(static_cast<unsigned char>(text[i]))) {
            return 0;
        }
    }
    return length;
}

void ConsoleStart() {
    const HostConsole console = HostOpenConsole();
    CurrentAttribute = static_cast<TextAttribute>(console.cellAttribute & 0x7Fu);
    StartAttribute = CurrentAttribute;
    ShownAttribute = CurrentAttribute;
    if (!ConsoleShowsColor(console.isTerminal, console.term, console.noColor)) {
        Mode = ColorMode::Plain;
    } else {
        Mode = console.takesAttributes ? ColorMode::Attributes : ColorMode::Sequences;
    }
    ToTerminal = console.isTerminal;
    ReadsUtf8 = console.readsUtf8;
    ShowsEveryByte = console.showsEveryByte;
    OutputLength = 0;
}

void SetColor(std::uint8_t color) {
    CurrentAttribute = ApplyColorRule(CurrentAttribute, color);
}

void WriteText(std::string_view text) {
    PutText(text, true);
}

void WriteName(std::string_view name) {
    PutText(name, false);
}

void WriteLine(std::string_view text) {
    WriteText(text);
    ShowAttribute(CurrentAttribute); // the line end scrolls in the current attribute
    PutBytes(ToTerminal ? "\r\n" : "\n");
}

void FlushConsole() {
    if (OutputLength > 0) {
        HostWriteConsole(Output, OutputLength);
        OutputLength = 0;
    }
}

void ConsoleEnd() {
    if (Mode == ColorMode::Sequences && ShownAttribute != StartAttribute) {
        PutBytes("\x1b[0m"); // a terminal gets its own colours back whole, bold and blink included
    } else {
        ShowAttribute(StartAttribute); // a console gets the attribute it had at the start
    }
    ShownAttribute = StartAttribute;
    FlushConsole();
}
