// The whole run against the fake host, from any input: a command tail of any number of pieces,
// of any length and bytes, split or raw and perhaps cut, with long options or not; either path
// separator; a standard output that takes the long options' answers or not; each kind of console
// the hosts report, in any start attribute; any clock reading; a file fault at any step. Beyond
// what the sanitizers catch, what must hold of every run is checked, and a failure aborts.
#include "fake_host.h"
#include "record/last_time_file.h"
#include "run/command_line.h"
#include "run/run.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace {

// What each host's HostOpenConsole reports, one row per kind, and what that kind promises; the
// cell attribute is fuzzed, and so are TERM=dumb and NO_COLOR.
struct ConsoleRow {
    HostConsole console;
    bool terminal;   // CR LF and the bell, not LF alone
    bool attributes; // colours as attributes, not sequences
    bool heedsTerm;  // TERM=dumb turns the colours off
    bool utf8;       // from 128 up only well-formed UTF-8 that a viewer shows, not obeys
    bool everyByte;  // DEL shows as its glyph
};
const ConsoleRow Consoles[] = {
    // POSIX, standard error a file or a pipe: a log.
    {{HostConsoleKind::Log, 0x07, "xterm", nullptr}, false, false, true, true, false},
    // POSIX, standard error a terminal: sequences, UTF-8.
    {{HostConsoleKind::Terminal, 0x07, "xterm", nullptr}, true, false, true, true, false},
    // Windows, a console: attributes, UTF-8 shown as wide characters; TERM means nothing to it.
    {{HostConsoleKind::Console, 0x07, nullptr, nullptr}, true, true, false, true, false},
    // MS-DOS, the PC screen: attributes, every byte from 32 up a glyph.
    {{HostConsoleKind::PcScreen, 0x07, nullptr, nullptr}, true, true, false, false, true},
};
constexpr std::size_t ConsoleKinds = sizeof Consoles / sizeof Consoles[0];

constexpr FileFault Faults[] = {FileFault::None,       FileFault::Create, FileFault::Write,
                                FileFault::ShortWrite, FileFault::Cut,    FileFault::Close};

constexpr std::string_view HelpEnd = "/H or /? will display this help text.";

void Check(bool holds, int line = __builtin_LINE()) {
    if (!holds) {
        std::fprintf(stderr, "run_fuzz.cpp:%d: does not hold\n", line);
        std::abort();
    }
}

// What a terminal shows, as far as the run's sequences change it: 0 is its own colours.
struct Rendition {
    int foreground = 0;
    bool bold = false;
    bool blink = false;
};

// Obeys one parameter of SGR, as a terminal would; the run sends no other, and never a
// background: a terminal keeps its own.
void Obey(int parameter, Rendition& shown) {
    if (parameter == 0) {
        shown = {};
    } else if (parameter == 1 || parameter == 22) {
        shown.bold = parameter == 1;
    } else if (parameter == 5 || parameter == 25) {
        shown.blink = parameter == 5;
    } else {
        Check((parameter >= 30 && parameter <= 37) || (parameter >= 90 && parameter <= 97) ||
              parameter == 39);
        shown.foreground = parameter == 39 ? 0 : parameter;
    }
}

// The text a terminal was sent, without the run's sequences, each ESC [ numbers m, which are
// obeyed into `shown`.
std::string WithoutSequences(const std::string& screen, Rendition& shown) {
    std::string text;
    for (std::size_t i = 0; i < screen.size(); ++i) {
        if (screen[i] != '\x1b') {
            text += screen[i];
            continue;
        }
        Check(screen.compare(i, 2, "\x1b[") == 0);
        int parameter = 0;
        for (i += 2; i < screen.size() && screen[i] != 'm'; ++i) {
            if (screen[i] == ';') {
                Obey(parameter, shown);
                parameter = 0;
            } else {
                Check(screen[i] >= '0' && screen[i] <= '9' && parameter < 100);
                parameter = parameter * 10 + (screen[i] - '0');
            }
        }
        Check(i < screen.size());
        Obey(parameter, shown);
    }
    return text;
}

// True when `text` is well-formed UTF-8 without a C1 control (U+0080-U+009F) or a character
// that changes the direction of text or ends a line.
bool IsShownUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto first = static_cast<unsigned char>(text[i]);
        std::size_t length = first < 0x80 ? 1 : first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : 2;
        if (first >= 0x80 && (first < 0xC2 || first > 0xF4 || i + length > text.size())) {
            return false;
        }
        std::uint32_t code = length == 1 ? first : first & (0x7Fu >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0u) != 0x80u) {
                return false;
            }
            code = code << 6 | (next & 0x3Fu);
        }
        const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) ||
            (code >= 0x80 && code <= 0x9F)) {
            return false;
        }
        const std::uint32_t obeyed[] = {0x061C, 0x200E, 0x200F, 0x202A, 0x202B, 0x202C, 0x202D,
                                        0x202E, 0x2066, 0x2067, 0x2068, 0x2069, 0x2028, 0x2029};
        if (std::find(std::begin(obeyed), std::end(obeyed), code) != std::end(obeyed)) {
            return false;
        }
        i += length;
    }
    return true;
}

// The pieces of the tail: the input's bytes, split at each NUL as argv's elements are.
std::vector<std::string> Pieces(std::string_view tail) {
    std::vector<std::string> pieces;
    for (std::size_t start = 0;;) {
        const std::size_t end = tail.find('\0', start);
        pieces.emplace_back(tail.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) {
            return pieces;
        }
        start = end + 1;
    }
}

} // namespace

// The input: the console's kind and its start attribute, the shape of the tail and whether
// TERM is dumb or NO_COLOR set, the host takes long options, its separator is "/" and its
// standard output fails, the file fault and whether the clock fails, the clock reading
// (eight 16-bit fields), then the tail.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t Header = 4 + sizeof(HostClockReading);
    if (size < Header) {
        return 0;
    }
    const std::uint8_t kind = data[0];
    const std::uint8_t start = data[1];
    const std::uint8_t shape = data[2];
    const std::uint8_t fault = data[3];
    HostClockReading reading{};
    std::memcpy(&reading, data + 4, sizeof reading);
    const std::vector<std::string> pieces =
        Pieces({reinterpret_cast<const char*>(data) + Header, size - Header});

    ResetFake();
    FakeHost& host = Fake();
    const ConsoleRow& row = Consoles[kind % ConsoleKinds];
    host.console = row.console;
    host.console.cellAttribute = start;
    if ((shape & 4u) != 0) {
        host.console.term = "dumb";
    }
    if ((shape & 8u) != 0) {
        host.console.noColor = "1";
    }
    host.tailHostSplit = (shape & 1u) != 0;
    host.tailMayBeCut = (shape & 2u) != 0;
    host.tailLongOptions = (shape & 16u) != 0;
    host.pathSeparator = (shape & 32u) != 0 ? '/' : '\\';
    host.outputFails = (shape & 64u) != 0;
    for (const std::string& piece : pieces) {
        host.tail.push_back(piece.c_str());
    }
    host.fault = Faults[fault % (sizeof Faults / sizeof Faults[0])];
    host.clockFails = (fault & 0x80u) != 0;
    host.readings = {reading};

    const int status = RunToEnd([] { RunSequence(); });
    const CommandOutcome outcome =
        DecideCommandLine({host.tail, host.tailHostSplit, host.tailMayBeCut, host.tailLongOptions});
    const std::string path = std::string(outcome.path) + std::string(outcome.pathEnd);

    // --help and --version only where the host takes long options: the help text or the version
    // line on standard output and status 0, or status 1 when standard output takes nothing; no
    // console, clock or file.
    const bool printsHelp = outcome.action == CommandAction::PrintHelp;
    if (printsHelp || outcome.action == CommandAction::PrintVersion) {
        Check(host.tailLongOptions);
        Check(status == (host.outputFails ? 1 : 0));
        Check(host.calls == std::vector<std::string>{"tail", "output"});
        if (host.outputFails) {
            Check(host.output.empty());
        } else if (printsHelp) {
            Check(host.output.ends_with(std::string(HelpEnd) + "\n") &&
                  host.output.find('\x1b') == std::string::npos);
        } else {
            Check(host.output == "dovrin " DOVRIN_VERSION "\n");
        }
        Check(host.screen.empty() && host.attributes.empty());
        return 0;
    }
    Check(host.output.empty()); // standard output takes the long options' answers alone

    Check(status == 0 || status == 1 || status == 2);
    bool created = false;
    for (const std::string& call : host.calls) {
        if (call.starts_with("create ")) {
            // The host is handed the path the rules built, whole and alone.
            Check(!created && outcome.action == CommandAction::UseTarget &&
                  call == "create " + path);
            created = true;
        }
    }
    // Help only when asked for, with nothing opened.
    Check((status == 2) == (outcome.action == CommandAction::ShowHelp));
    Check(status != 2 || (!created && host.screen.find(HelpEnd) != std::string::npos));
    // Status 0 means one thing, in this one place: the 64 bytes written and the file closed.
    // Every fault is a failure.
    if (status == 0) {
        Check(created && !host.fileOpen && host.fault == FileFault::None && !host.clockFails);
        Check(host.file.size() == RecordSize && host.file.starts_with(RecordPrefix) &&
              host.file.ends_with("\r\n\r\n"));
        Check(host.calls.back() == "console" && host.calls[host.calls.size() - 2] == "close");
    }
    Check(!created || host.fault == FileFault::None || status == 1);
    Check(!host.fileOpen);

    // The console back in its start attribute, and only the run's own controls sent.
    Rendition shown;
    const bool colours = row.terminal && (shape & 8u) == 0 && (!row.heedsTerm || (shape & 4u) == 0);
    const std::string text =
        colours && !row.attributes ? WithoutSequences(host.screen, shown) : host.screen;
    if (colours && row.attributes) {
        Check(host.attributes.empty() || host.attributes.back() == (start & 0x7Fu));
    } else {
        Check(host.attributes.empty());
        Check(!shown.bold && !shown.blink && shown.foreground == 0);
    }
    std::size_t bells = 0;
    for (const char byte : text) {
        const auto code = static_cast<unsigned char>(byte);
        Check(code >= 32 || byte == '\n' || (row.terminal && (byte == '\r' || byte == '\a')));
        Check(row.everyByte || code != 127);
        bells += byte == '\a' ? 1 : 0;
    }
    Check(bells == (status == 1 && row.terminal ? 1u : 0u)); // a name never rings it
    Check(!row.utf8 || IsShownUtf8(text));
    // Each write whole, so that a host may convert it on its own (Windows, to UTF-16).
    for (const std::string& written : host.consoleWrites) {
        Check(!row.utf8 || IsShownUtf8(written));
    }
    // A failure names the path whole: a name of printable ASCII shows as it is.
    if (status == 1) {
        const std::size_t message = text.find("Unable to write ");
        Check(message != std::string::npos);
        const bool printable =
            path.find_first_not_of(" !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                   "[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~") == std::string::npos;
        // Each "\\" of the path as built shows as the host's separator: the file it tried.
        std::string shown = path;
        std::replace(shown.begin(), shown.end(), '\\', host.pathSeparator);
        const std::string lineEnd = row.terminal ? "\r\n" : "\n";
        Check(!printable || text.compare(message + 16, shown.size() + 1 + lineEnd.size(),
                                         shown + "!" + lineEnd) == 0);
    }
    return 0;
}
