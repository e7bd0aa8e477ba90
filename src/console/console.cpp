#include "console/console.h"

#include "console/terminal.h"
#include "host/host.h"

#include <cstddef>
#include <cstring>

TextAttribute CurrentAttribute = 0x07;

namespace {

// What the run started in, which the terminal shows as its own colours, and what it shows now.
TextAttribute StartAttribute = 0x07;
TextAttribute ShownAttribute = 0x07;

// How colours reach the destination: not at all, as SGR sequences, or as console attributes.
enum class ColorMode { Plain, Sequences, Attributes };
ColorMode Mode = ColorMode::Plain;

// The whole run's output fits; it goes out in one write at the end.
char Output[1024];
std::size_t OutputLength = 0;

void FlushOutput() {
    if (OutputLength > 0) {
        HostWriteConsole(Output, OutputLength);
        OutputLength = 0;
    }
}

void Reserve(std::size_t size) {
    if (OutputLength + size > sizeof Output) {
        FlushOutput();
    }
}

void PutByte(char byte) {
    Reserve(1);
    Output[OutputLength++] = byte;
}

// Brings the destination from what it shows to `wanted`.
void ShowAttribute(TextAttribute wanted) {
    if (Mode == ColorMode::Plain || wanted == ShownAttribute) {
        return;
    }
    if (Mode == ColorMode::Sequences) {
        Reserve(MaxSequenceLength);
        OutputLength +=
            TerminalSequence(StartAttribute, ShownAttribute, wanted, Output + OutputLength);
    } else {
        FlushOutput(); // what is held was written in the attribute shown so far
        HostSetConsoleAttribute(wanted);
    }
    ShownAttribute = wanted;
}

void PutCharacter(char character) {
    const auto code = static_cast<unsigned char>(character);
    if (code == 7) {
        PutByte(character); // the bell shows nothing
        return;
    }
    ShowAttribute(CurrentAttribute); // before anything visible
    if ((code < 32 && code != '\r' && code != '\n') || code == 127) {
        PutByte('?'); // a PC screen shows every byte as a glyph; never send a raw control
    } else {
        PutByte(character);
    }
}

} // namespace

TextAttribute ApplyColorRule(TextAttribute current, std::uint8_t color) {
    const unsigned value = (color & 0xF0u) != 0 ? ((color & 0x0Fu) | 0x80u) : color;
    return static_cast<TextAttribute>((current & 0x70u) | value);
}

bool ConsoleShowsColor(bool isTerminal, const char* term, const char* noColor) {
    const bool dumb = term != nullptr && std::strcmp(term, "dumb") == 0;
    const bool noColorSet = noColor != nullptr && noColor[0] != '\0';
    return isTerminal && !dumb && !noColorSet;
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
    OutputLength = 0;
}

void SetColor(std::uint8_t color) {
    CurrentAttribute = ApplyColorRule(CurrentAttribute, color);
}

void WriteText(std::string_view text) {
    for (const char character : text) {
        PutCharacter(character);
    }
}

void WriteLine(std::string_view text) {
    WriteText(text);
    WriteText("\r\n");
}

void ConsoleEnd() {
    if (Mode == ColorMode::Sequences && ShownAttribute != StartAttribute) {
        // A terminal gets its own colours back whole, bold and blink included.
        static constexpr char Reset[] = "\x1b[0m";
        Reserve(sizeof Reset - 1);
        std::memcpy(Output + OutputLength, Reset, sizeof Reset - 1);
        OutputLength += sizeof Reset - 1;
    } else {
        ShowAttribute(StartAttribute); // a console gets the attribute it had at the start
    }
    ShownAttribute = StartAttribute;
    FlushOutput();
}
