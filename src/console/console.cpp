#include "console/console.h"

#include "base/utf8.h"
#include "console/sgr.h"
#include "host/host.h"

#include <array>
#include <cstring>

TextAttribute CurrentAttribute = 0x07;

namespace {

// Gives a terminal its own colours back whole, bold and blink included.
constexpr std::string_view Reset = "\x1b[0m";
static_assert(Reset.size() <= HostInterruptResetRoom, "the host keeps the reset whole");
// What shows the run's colour again after a stop is one SGR sequence.
static_assert(MaxSequenceLength <= HostResumeColorRoom, "the host keeps every sequence whole");

// What the destination showed at the start, and what it shows now. A terminal shows its own
// colours, which the sequences take as TerminalColors.
TextAttribute StartAttribute = 0x07;
TextAttribute ShownAttribute = 0x07;

// How colours reach the destination: not at all, as SGR sequences, or as console attributes.
enum class ColorMode { Plain, Sequences, Attributes };
ColorMode Mode = ColorMode::Plain;

// A terminal gets CR LF and the bell, as the PC screen did; a log gets LF and no bell.
bool ToTerminal = true;
// The PC screen shows every byte from 32 up as its glyph; every other destination reads UTF-8.
bool ShowsEveryByte = false;

// What is held before it goes out: the banner, then the rest at the end. A name of any length
// goes through it in parts.
char Output[1024];
std::size_t OutputLength = 0;

// A piece that fits the buffer goes out whole, in one write (a sequence, a character, a line
// end); a longer one, such as a long name, in parts. Never a byte past the buffer. Only a run of
// printable ASCII is ever longer, so no write ends inside a character: a host that converts each
// write on its own (the Windows console takes UTF-16) never gets half of one.
void PutBytes(std::string_view bytes) {
    if (bytes.size() > sizeof Output - OutputLength && bytes.size() <= sizeof Output) {
        FlushConsole();
    }
    while (!bytes.empty()) {
        if (OutputLength == sizeof Output) {
            FlushConsole();
        }
        const std::size_t room = sizeof Output - OutputLength;
        const std::size_t size = bytes.size() < room ? bytes.size() : room;
        std::memcpy(Output + OutputLength, bytes.data(), size);
        OutputLength += size;
        bytes.remove_prefix(size);
    }
}

// Brings the destination from what it shows to `wanted`.
void ShowAttribute(TextAttribute wanted) {
    if (Mode == ColorMode::Plain || wanted == ShownAttribute) {
        return;
    }
    if (Mode == ColorMode::Sequences) {
        std::array<char, MaxSequenceLength> sequence{};
        const std::size_t length = SgrSequence(ShownAttribute, wanted, sequence);
        PutBytes({sequence.data(), length});
    } else {
        FlushConsole(); // what is held was written in the attribute shown so far
        HostSetConsoleAttribute(wanted);
    }
    ShownAttribute = wanted;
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
        // Printable ASCII, all of every text but a name, goes out as one piece; the rest a
        // character at a time. A PC screen shows every byte as a glyph; never send a terminal
        // a control.
        std::size_t length = 0;
        while (length < text.size() && text[length] >= 32 && text[length] < 127) {
            ++length;
        }
        if (length > 0) {
            PutBytes(text.substr(0, length));
            text.remove_prefix(length);
        } else if (ShowsEveryByte && static_cast<unsigned char>(text[0]) >= 32) {
            PutBytes(text.substr(0, 1)); // its glyph
            text.remove_prefix(1);
        } else {
            const TextCharacter character = FirstCharacter(text);
            PutBytes(character.asTyped ? text.substr(0, character.length) : "?");
            text.remove_prefix(character.length);
        }
    }
}

// Characters a viewer or terminal obeys although they are no control: the marks, embeddings,
// overrides and isolates that change the direction of the text around them, and the line and
// paragraph separators. In a name they could make a message read as another.
constexpr bool ReordersOrEndsALine(char32_t code) {
    return code == 0x061C || code == 0x200E || code == 0x200F || code == 0x2028 || code == 0x2029 ||
           (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
}

// The three bytes UTF-8 would give a surrogate (U+D800-U+DFFF), which no well-formed UTF-8 holds.
bool StartsWithSurrogate(std::string_view text) {
    return text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEDu &&
           static_cast<unsigned char>(text[1]) >= 0xA0u &&
           static_cast<unsigned char>(text[1]) <= 0xBFu &&
           static_cast<unsigned char>(text[2]) >= 0x80u &&
           static_cast<unsigned char>(text[2]) <= 0xBFu;
}

} // namespace

bool ConsoleShowsColor(HostConsoleKind kind, const char* term, const char* noColor) {
    const bool noColorSet = noColor != nullptr && noColor[0] != '\0';
    switch (kind) {
    case HostConsoleKind::Log:
        return false;
    case HostConsoleKind::Terminal:
        // TERM names what takes the sequences; a console given attributes has no use for it.
        return !noColorSet && (term == nullptr || std::string_view(term) != "dumb");
    case HostConsoleKind::Console:
    case HostConsoleKind::PcScreen:
        return !noColorSet;
    }
    return false;
}

TextCharacter FirstCharacter(std::string_view text) {
    char32_t code = 0;
    const std::size_t length = Utf8Length(text, &code);
    if (length == 0) {
        return {StartsWithSurrogate(text) ? std::size_t{3} : std::size_t{1}, false};
    }
    const bool control = code < 32 || (code >= 0x7F && code <= 0x9F);
    return {length, !control && !ReordersOrEndsALine(code)};
}

void ConsoleStart() {
    const HostConsole console = HostOpenConsole();
    // A terminal cannot tell the attribute under its cursor: a run there starts in its own
    // colours, and as the colour rule keeps the background, no run ever changes it there.
    CurrentAttribute = console.kind == HostConsoleKind::Terminal
                           ? TerminalColors
                           : static_cast<TextAttribute>(console.cellAttribute & 0x7Fu);
    // Everything the destination's kind decides, decided here.
    const bool takesAttributes =
        console.kind == HostConsoleKind::Console || console.kind == HostConsoleKind::PcScreen;
    if (!ConsoleShowsColor(console.kind, console.term, console.noColor)) {
        Mode = ColorMode::Plain;
    } else {
        Mode = takesAttributes ? ColorMode::Attributes : ColorMode::Sequences;
    }
    StartAttribute = Mode == ColorMode::Sequences ? TerminalColors : CurrentAttribute;
    ShownAttribute = StartAttribute;
    ToTerminal = console.kind != HostConsoleKind::Log;
    ShowsEveryByte = console.kind == HostConsoleKind::PcScreen;
    OutputLength = 0;
    // A run ended by a signal leaves no colour behind on a terminal that was sent any; a
    // console that takes attributes is put back by its host, and a log gets nothing.
    HostSetInterruptReset(Mode == ColorMode::Sequences ? Reset : "");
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
        if (Mode == ColorMode::Sequences) {
            // What the terminal shows once this is out, from its own colours: a stop resets
            // them, and the run shows this again when it goes on. Told first, so that a stop
            // right after the write finds it.
            std::array<char, MaxSequenceLength> resume{};
            const std::size_t length = SgrSequence(TerminalColors, ShownAttribute, resume);
            HostSetResumeColor({resume.data(), length});
        }
        HostWriteConsole(Output, OutputLength);
        OutputLength = 0;
    }
}

void ConsoleEnd() {
    if (Mode == ColorMode::Sequences && ShownAttribute != StartAttribute) {
        PutBytes(Reset);
    } else {
        ShowAttribute(StartAttribute); // a console gets the attribute it had at the start
    }
    ShownAttribute = StartAttribute;
    FlushConsole();
}
