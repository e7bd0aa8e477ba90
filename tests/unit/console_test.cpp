#include "console/console.h"
#include "console/sgr.h"

#include "expected.h"
#include "fake_host.h"
#include "run/messages.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace {

TEST(ColorRule, ReplacesForegroundAndBlinkKeepsBackground) {
    struct Case {
        TextAttribute current;
        std::uint8_t color;
        TextAttribute expected;
    };
    const Case cases[] = {
        {0x17, 15, 0x1F}, {0x1E, 140, 0x9C}, {0x9C, 10, 0x1A}, {0x07, 16, 0x80},
        {0x07, 32, 0x80}, {0x47, 240, 0xC0}, {0x07, 11, 0x0B}, {0x70, 255, 0xFF},
        {0xFF, 0, 0x70},  {0x8C, 12, 0x0C},  {0x00, 31, 0x8F}, {0x60, 127, 0xEF},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ApplyColorRule(c.current, c.color), c.expected)
            << "current " << int(c.current) << " color " << int(c.color);
    }
}

// The PC screen and a Windows console say what the run starts in; a terminal cannot, and starts
// in its own colours whatever its host reports.
TEST(ConsoleStart, TakesTheCellUnderTheCursorWithBlinkCleared) {
    struct Case {
        std::uint8_t cell;
        TextAttribute expected;
    };
    const Case cases[] = {{0x8F, 0x0F}, {0x07, 0x07}, {0xFF, 0x7F}, {0x1E, 0x1E}, {0x80, 0x00}};
    for (const HostConsoleKind kind :
         {HostConsoleKind::PcScreen, HostConsoleKind::Console, HostConsoleKind::Terminal}) {
        for (const Case& c : cases) {
            ResetFake();
            Fake().console.kind = kind;
            Fake().console.cellAttribute = c.cell;
            ConsoleStart();
            EXPECT_EQ(CurrentAttribute, kind == HostConsoleKind::Terminal ? 0x07 : c.expected)
                << "cell " << int(c.cell) << " kind " << int(kind);
        }
    }
}

TEST(ConsoleShowsColor, NeverInALogOnATerminalThatIsNotDumbAndNotWithNoColor) {
    using enum HostConsoleKind;
    struct Case {
        HostConsoleKind kind;
        const char* term;
        const char* noColor;
        bool expected;
    };
    const Case cases[] = {
        {Terminal, "xterm", nullptr, true}, {Terminal, nullptr, nullptr, true},
        {Terminal, "dumb", nullptr, false}, {Terminal, "dumber", nullptr, true},
        {Terminal, "xterm", "", true},      {Terminal, "xterm", "1", false},
        {Log, "xterm", nullptr, false},     {Log, nullptr, nullptr, false},
        {Console, "dumb", nullptr, true},   {Console, nullptr, "1", false},
        {Console, nullptr, "", true},       {PcScreen, nullptr, nullptr, true},
        {PcScreen, "dumb", nullptr, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ConsoleShowsColor(c.kind, c.term, c.noColor), c.expected)
            << int(c.kind) << " " << (c.term ? c.term : "(unset)") << " "
            << (c.noColor ? c.noColor : "(unset)");
    }
}

// Every change of foreground or blink between two attributes is one sequence, ESC [ parameters
// m, that fits the room the console gives it; no change is none, and a terminal's background,
// which no run changes, is never sent (nor an empty ESC [ m, which would reset it all).
TEST(SgrSequence, EveryChangeFitsItsRoom) {
    for (unsigned shown = 0; shown < 256; ++shown) {
        for (unsigned wanted = 0; wanted < 256; ++wanted) {
            std::array<char, MaxSequenceLength> out{};
            const std::size_t length = SgrSequence(static_cast<TextAttribute>(shown),
                                                   static_cast<TextAttribute>(wanted), out);
            ASSERT_LE(length, out.size());
            const std::string sequence(out.data(), length);
            if (((shown ^ wanted) & 0x8Fu) == 0) {
                EXPECT_EQ(length, 0u) << shown << " " << wanted << " " << sequence;
                continue;
            }
            EXPECT_TRUE(length > 3 && sequence.starts_with("\x1b[") && sequence.ends_with("m") &&
                        sequence.find_first_not_of("0123456789;", 2) == length - 1)
                << shown << " " << wanted << " " << sequence;
        }
    }
}

// The bytes that reach the terminal for a sequence of console operations, ended as a run ends.
std::string Render(const HostConsole& console, const std::function<void()>& operations) {
    ResetFake();
    Fake().console = console;
    ConsoleStart();
    operations();
    ConsoleEnd();
    return Fake().screen;
}

// The run's own failure ending, after the banner that saves the colours it puts back: only what
// the ending sends is kept.
void FailureLines() {
    ShowBanner();
    Fake().screen.clear();
    RunToEnd([] { ReportWriteFailure("X"); });
}

const HostConsole Terminal{HostConsoleKind::Terminal, 0x07, "xterm", nullptr};
const HostConsole WindowsConsole{HostConsoleKind::Console, 0x07, nullptr, nullptr};
const HostConsole Log{HostConsoleKind::Log, 0x07, nullptr, nullptr};
const HostConsole Screen{HostConsoleKind::PcScreen, 0x07, nullptr, nullptr};

TEST(ConsoleRendering, SendsSequencesOnlyWhenTheShownAttributeChanges) {
    struct Case {
        const char* name;
        std::function<void()> operations;
        std::string expected;
    };
    const Case cases[] = {
        {"banner line",
         [] {
             SetColor(11);
             WriteText("DOVRIN");
             SetColor(14);
             WriteLine(" notice");
         },
         "\x1b[96mDOVRIN\x1b[93m notice\r\n\x1b[0m"},
        {"a colour set and nothing written sends nothing",
         [] {
             SetColor(12);
             SetColor(13);
             WriteText("");
             SetColor(10);
             WriteText("ok");
         },
         "\x1b[92mok\x1b[0m"},
        {"the start colours are the terminal's defaults",
         [] {
             SetColor(7);
             WriteText("plain");
         },
         "plain"},
        {"white is the bold default, and bold ends before another colour",
         [] {
             SetColor(15);
             WriteLine("help");
             SetColor(10);
             WriteText("x");
         },
         "\x1b[1;39mhelp\r\n\x1b[22;92mx\x1b[0m"},
        {"failure: blink, then the bell and an empty line in the saved colours", FailureLines,
         "\x1b[91;5m" + FailureLine("X") + "\r\n\a\x1b[39;25m\r\n"},
        {"a terminal starts in its own colours, whatever cell its host reports",
         [] {
             Fake().console.cellAttribute = 0x1E;
             ConsoleStart();
             WriteText("x");
             SetColor(14);
             WriteText("y");
         },
         "x\x1b[93my\x1b[0m"},
        {"every PC foreground",
         [] {
             for (std::uint8_t color = 0; color < 16; ++color) {
                 SetColor(color);
                 WriteText("x");
             }
         },
         "\x1b[30mx\x1b[34mx\x1b[32mx\x1b[36mx\x1b[31mx\x1b[35mx\x1b[33mx\x1b[39mx"
         "\x1b[90mx\x1b[94mx\x1b[92mx\x1b[96mx\x1b[91mx\x1b[95mx\x1b[93mx\x1b[1;39mx\x1b[0m"},
        {"control characters are shown as a substitute; high bytes go out as typed",
         [] {
             WriteText("a\x01"
                       "b\x1b"
                       "c\x7f"
                       "d\xc3\xa9");
         },
         "a?b?c?d\xc3\xa9"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Render(Terminal, c.operations), c.expected) << c.name;
    }
}

TEST(ConsoleRendering, PlainTextWhereColoursAreNotShown) {
    const auto operations = [] {
        SetColor(11);
        WriteText("DOVRIN");
        SetColor(140);
        WriteLine(" x\x02");
        CurrentAttribute = 0x17;
        WriteLine("\a");
    };
    struct Case {
        HostConsole console;
        std::string expected;
    };
    const Case cases[] = {
        // A terminal without colours still gets CR LF and the bell.
        {{HostConsoleKind::Terminal, 0x07, "dumb", nullptr}, "DOVRIN x?\r\n\a\r\n"},
        {{HostConsoleKind::Terminal, 0x07, "xterm", "1"}, "DOVRIN x?\r\n\a\r\n"},
        {{HostConsoleKind::Console, 0x07, nullptr, "1"}, "DOVRIN x?\r\n\a\r\n"},
        // A log (a file, a pipe): LF, no bell, the empty line kept.
        {{HostConsoleKind::Log, 0x07, "xterm", nullptr}, "DOVRIN x?\n\n"},
        {{HostConsoleKind::Log, 0x07, nullptr, nullptr}, "DOVRIN x?\n\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Render(c.console, operations), c.expected)
            << int(c.console.kind) << " " << (c.console.term ? c.console.term : "(unset)");
    }
}

// What reaches the terminal for each kind of byte sequence: a control of any kind, a character
// that reorders a line or ends it, or bytes that are not well-formed UTF-8 are never sent; one
// "?" shows for each such character, and for each byte that begins none.
TEST(WriteText, ShowsOnlyWellFormedTextAndASubstituteForTheRest) {
    struct Case {
        const char* name;
        std::string text;
        std::string shown; // on a destination that reads UTF-8
    };
    const Case cases[] = {
        {"printable ASCII", " az~", " az~"},
        {"two bytes", "\xc3\xa9", "\xc3\xa9"},
        {"three bytes", "\xe2\x82\xac", "\xe2\x82\xac"},
        {"four bytes", "\xf0\x9d\x84\x9e", "\xf0\x9d\x84\x9e"},
        {"the first after the C1 controls", "\xc2\xa0", "\xc2\xa0"},
        {"the last code point", "\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf"},
        {"the last before the surrogates", "\xed\x9f\xbf", "\xed\x9f\xbf"},
        {"the last before the direction marks", "\xe2\x80\x8d", "\xe2\x80\x8d"},
        {"the first after the isolates", "\xe2\x81\xaa", "\xe2\x81\xaa"},
        {"C0 controls", std::string("\x00\x01\x08\x09\x1b\x1f", 6), "??????"},
        {"DEL", "\x7f", "?"},
        {"8-bit CSI",
         "\x9b"
         "2J",
         "?2J"},
        {"8-bit OSC to ST",
         "\x9d"
         "0;x\x9c",
         "?0;x?"},
        // A character of several bytes that is not shown is one "?".
        {"C1 CSI in UTF-8",
         "\xc2\x9b"
         "2J",
         "?2J"},
        {"C1 NEL in UTF-8", "\xc2\x85", "?"},
        {"the last C1 control", "\xc2\x9f", "?"},
        {"Arabic letter mark",
         "a\xd8\x9c"
         "b",
         "a?b"},
        {"left-to-right and right-to-left marks", "\xe2\x80\x8e\xe2\x80\x8f", "??"},
        {"line and paragraph separators", "a\xe2\x80\xa8\xe2\x80\xa9z", "a??z"},
        {"embeddings, pop and overrides",
         "\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac\xe2\x80\xad\xe2\x80\xae", "?????"},
        {"a message read backwards",
         "x\xe2\x80\xae"
         "TXT.EMITTSAL",
         "x?TXT.EMITTSAL"},
        {"isolates", "\xe2\x81\xa6\xe2\x81\xa7\xe2\x81\xa8\xe2\x81\xa9", "????"},
        // A surrogate, as the Windows host gives a lone one, is one "?" too, and so is each
        // byte that begins no well-formed character.
        {"a surrogate", "\xed\xa0\x80", "?"},
        {"the last surrogate",
         "a\xed\xbf\xbf"
         "b",
         "a?b"},
        {"a surrogate then its pair's", "\xed\xa0\x80\xed\xb0\x80", "??"},
        {"a surrogate cut short", "\xed\xa0", "??"},
        {"FF FE", "\xff\xfe", "??"},
        {"overlong slash", "\xc0\xaf", "??"},
        {"overlong three bytes", "\xe0\x80\xaf", "???"},
        {"past U+10FFFF", "\xf4\x90\x80\x80", "????"},
        {"a lone continuation", "\x80", "?"},
        {"cut short at the end", "a\xe2\x82", "a??"},
        {"cut short by ASCII", "\xe2\x82z", "??z"},
        {"four bytes cut short", "\xf0\x9d\x84", "???"},
    };
    // A Windows console is handed the same, as wide characters; a log is held to the
    // terminal's rule: it may be shown on one later.
    for (const HostConsole& console : {Terminal, WindowsConsole, Log}) {
        for (const Case& c : cases) {
            EXPECT_EQ(Render(console, [&] { WriteText(c.text); }), c.shown)
                << c.name << " kind " << int(console.kind);
        }
    }
}

// A name as each destination shows it: a terminal, a Windows console and a log, which read
// UTF-8, and the PC screen, which obeys no control sequence and so shows every byte from 32 up.
TEST(WriteName, ThePcScreenShowsEveryByteFrom32UpAsItsGlyph) {
    struct Case {
        std::string name;
        std::string onUtf8, onScreen;
    };
    const Case cases[] = {
        {"C:\\DEL\x7f", "C:\\DEL?", "C:\\DEL\x7f"},
        {"\x80\xb0\xdb\xff", "????", "\x80\xb0\xdb\xff"},
        {"\xc3\xa9", "\xc3\xa9", "\xc3\xa9"},
        {"\x9b"
         "2J",
         "?2J",
         "\x9b"
         "2J"},
        // Below 32 the screen's glyphs stay unused: a control is a "?" everywhere.
        {"a\x1b\x07\x01", "a???", "a???"},
    };
    for (const Case& c : cases) {
        for (const HostConsole& console : {Terminal, WindowsConsole, Log}) {
            EXPECT_EQ(Render(console, [&] { WriteName(c.name); }), c.onUtf8)
                << c.name << " kind " << int(console.kind);
        }
        EXPECT_EQ(Render(Screen, [&] { WriteName(c.name); }), c.onScreen) << c.name;
    }
    // The bell still rings, and shows nothing, in a text of the run's own.
    EXPECT_EQ(Render(Screen, [] { WriteText("a\a"); }), "a\a");
}

TEST(FirstCharacter, CountsTheBytesOfOneCharacterAndSaysWhetherItShows) {
    struct Case {
        std::string text;
        std::size_t length;
        bool asTyped;
    };
    const Case cases[] = {
        {"a", 1, true},
        {"\x1f", 1, false},
        {"\x7f", 1, false},
        {"\xc3\xa9x", 2, true},
        {"\xe2\x82\xacx", 3, true},
        {"\xf0\x9d\x84\x9ex", 4, true},
        {"\xc2\x80", 2, false},
        {"\xc2\x9f", 2, false},
        {"\xc2\xa0", 2, true},
        {"\xd8\x9c", 2, false},
        {"\xd8\x9b", 2, true},
        {"\xe2\x80\x8e", 3, false},
        {"\xe2\x80\x8f", 3, false},
        {"\xe2\x80\xa7", 3, true},
        {"\xe2\x80\xa8", 3, false},
        {"\xe2\x80\xa9", 3, false},
        {"\xe2\x80\xaa", 3, false},
        {"\xe2\x80\xae", 3, false},
        {"\xe2\x80\xaf", 3, true},
        {"\xe2\x81\xa5", 3, true},
        {"\xe2\x81\xa6", 3, false},
        {"\xe2\x81\xa9", 3, false},
        {"\xe2\x81\xaa", 3, true},
        {"\xed\xa0\x80x", 3, false},
        {"\xed\xbf\xbf", 3, false},
        {"\xed\x9f\xbf", 3, true},
        {"\xed\xa0", 1, false},
        {"\xed\xc0\x80", 1, false},
        {"\xed\xa0\xc0", 1, false},
        {"\xc1\xbf", 1, false},
        {"\xe0\x9f\xbf", 1, false},
        {"\xf0\x8f\xbf\xbf", 1, false},
        {"\xf5\x80\x80\x80", 1, false},
        {"\xe2\x82", 1, false},
        {"\xe2\x82x", 1, false},
        {"\x80", 1, false},
    };
    for (const Case& c : cases) {
        const TextCharacter character = FirstCharacter(c.text);
        EXPECT_EQ(character.length, c.length) << c.text;
        EXPECT_EQ(character.asTyped, c.asTyped) << c.text;
    }
}

TEST(FlushConsole, SendsWhatIsHeldAtOnceAndNothingWhenNothingIs) {
    ResetFake();
    ConsoleStart();
    FlushConsole();
    EXPECT_TRUE(Fake().consoleWrites.empty());
    WriteLine("ab");
    EXPECT_TRUE(Fake().consoleWrites.empty()) << "held until flushed";
    FlushConsole();
    FlushConsole();
    WriteText("c");
    ConsoleEnd();
    EXPECT_EQ(Fake().consoleWrites, (std::vector<std::string>{"ab\r\n", "c"}));
}

// What a terminal that a stop gave its own colours back is sent when the run goes on: the colour
// of the last character flushed, from the terminal's own colours; nothing once the run has given
// them back itself, and nothing at all where no colour was sent.
TEST(FlushConsole, TellsTheHostHowToShowTheColourFlushedLastBeforeTheWrite) {
    struct Case {
        std::uint8_t cell;
        std::uint8_t color;
        const char* noColor;
        std::string resume;
    };
    const Case cases[] = {
        {0x07, 13, nullptr, "\x1b[95m"},   {0x07, 0x9C, nullptr, "\x1b[91;5m"},
        {0x1E, 14, nullptr, "\x1b[93m"},   {0x07, 7, nullptr, ""},
        {0x07, 15, nullptr, "\x1b[1;39m"}, {0x07, 13, "1", ""},
    };
    for (const Case& c : cases) {
        const std::string shown = "cell " + std::to_string(c.cell) + " color " +
                                  std::to_string(c.color) + (c.noColor ? " NO_COLOR" : "");
        ResetFake();
        Fake().console.cellAttribute = c.cell;
        Fake().console.noColor = c.noColor;
        ConsoleStart();
        SetColor(c.color);
        WriteText("ab");
        FlushConsole();
        EXPECT_EQ(Fake().resumeColor, c.resume) << shown;
        SetColor(10);
        WriteText("c");
        ConsoleEnd();
        EXPECT_EQ(Fake().resumeColor, "") << shown << ", at the end";
        // Told before each write, not after: a stop while the write goes out finds it.
        EXPECT_EQ(Fake().resumeAtWrite, (std::vector<std::string>{c.resume, ""})) << shown;
    }
}

// A console that takes attributes (the Windows console) gets each change as one call, before
// the text it applies to, and the attribute it started in at the end. {XX} marks a call.
TEST(ConsoleRendering, AttributesForAConsoleThatTakesThem) {
    const HostConsole console{HostConsoleKind::Console, 0x9E, nullptr, nullptr};
    struct Case {
        const char* name;
        std::function<void()> operations;
        std::string expected;
    };
    const Case cases[] = {
        {"success",
         [] {
             const TextAttribute saved = CurrentAttribute;
             SetColor(11);
             WriteText("DOVRIN");
             SetColor(14);
             WriteLine(" notice");
             SetColor(10);
             WriteLine("ok");
             CurrentAttribute = saved;
         },
         "{1B}DOVRIN{1E} notice\r\n{1A}ok\r\n{1E}"},
        {"failure", FailureLines, "{9C}" + FailureLine("X") + "\r\n\a{1E}\r\n"},
        {"help",
         [] {
             SetColor(15);
             WriteLine("help");
         },
         "{1F}help\r\n{1E}"},
        {"nothing changes, nothing is called", [] { WriteText("x"); }, "x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Render(console, c.operations), c.expected) << c.name;
    }
}

TEST(ConsoleRendering, LongOutputArrivesWholeAndInOrder) {
    const std::string line(70, 'x');
    const std::string screen = Render(Terminal, [&] {
        for (int i = 0; i < 40; ++i) {
            SetColor(static_cast<std::uint8_t>(i % 2 == 0 ? 10 : 12));
            WriteLine(line);
        }
    });
    std::string expected;
    for (int i = 0; i < 40; ++i) {
        expected += i % 2 == 0 ? "\x1b[92m" : "\x1b[91m";
        expected += line + "\r\n";
    }
    expected += "\x1b[0m";
    EXPECT_EQ(screen, expected);
}

// The console holds its output in a buffer of 1024 bytes. Text that fills it to each place near
// its edge, then a name shorter, as long as and longer than the buffer, between colour changes:
// everything arrives whole and in order, no write is larger than the buffer, and a sequence or
// a character is never split between two writes.
TEST(ConsoleRendering, PiecesAtAndPastTheBuffersEdgeArriveWhole) {
    constexpr std::size_t Buffer = 1024;
    for (const std::size_t nameLength :
         {std::size_t{3}, Buffer - 1, Buffer, Buffer + 1, 5 * Buffer + 7}) {
        // Long runs of ASCII, which go out as one piece each, and a character of two bytes.
        const std::string half(nameLength / 2, 'n');
        const std::string name = half + "\xc3\xa9" + half;
        for (std::size_t fill = Buffer - 20; fill <= Buffer; ++fill) {
            const std::string text(fill, 'x');
            const std::string screen = Render(Terminal, [&] {
                WriteText(text);
                SetColor(15);
                WriteName(name);
                SetColor(140);
                WriteText("z");
            });
            ASSERT_EQ(screen, text + "\x1b[1;39m" + name + "\x1b[22;91;5mz\x1b[0m")
                << fill << " " << nameLength;
            for (const std::string& written : Fake().consoleWrites) {
                EXPECT_LE(written.size(), Buffer) << fill << " " << nameLength;
                const std::size_t escape = written.rfind('\x1b');
                EXPECT_TRUE(escape == std::string::npos ||
                            written.find('m', escape) != std::string::npos)
                    << "a sequence split at " << fill << " " << nameLength;
                EXPECT_NE(static_cast<unsigned char>(written.back()), 0xc3u)
                    << "a character split at " << fill << " " << nameLength;
            }
        }
    }
}

// A host may convert each write on its own, as the Windows console does into UTF-16: names of
// characters of two, three and four bytes, shown or each one "?", longer than the buffer, after
// text that fills it to each place near its edge, and no write ends inside a character or starts
// with the rest of one.
TEST(ConsoleRendering, NoWriteEndsInsideACharacter) {
    constexpr std::size_t Buffer = 1024;
    // The length of the character a byte starts, or 0 for a continuation byte.
    const auto length = [](char byte) -> std::size_t {
        const auto code = static_cast<unsigned char>(byte);
        return code < 0x80 ? 1 : code < 0xC0 ? 0 : code < 0xE0 ? 2 : code < 0xF0 ? 3 : 4;
    };
    struct Case {
        std::string character;
        std::string shown;
    };
    const Case cases[] = {
        {"\xce\xa9", "\xce\xa9"},
        {"\xe6\x9d\xb1", "\xe6\x9d\xb1"},
        {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
        {"\xc2\x85\xce\xa9", "?\xce\xa9"},
        {"\xe2\x80\xae\xe6\x9d\xb1", "?\xe6\x9d\xb1"},
        {"\xed\xa0\x80\xf0\x9f\x98\x80", "?\xf0\x9f\x98\x80"},
        {"\xe6\x9d\xff", "???"},
    };
    for (const Case& c : cases) {
        std::string name;
        std::string shown;
        while (name.size() < 2 * Buffer + 5) {
            name += c.character;
            shown += c.shown;
        }
        for (std::size_t fill = Buffer - 8; fill <= Buffer; ++fill) {
            const std::string text(fill, 'x');
            for (const HostConsole& console : {WindowsConsole, Log}) {
                Render(console, [&] {
                    WriteText(text);
                    WriteName(name);
                    WriteText("z");
                });
                std::string joined;
                for (const std::string& written : Fake().consoleWrites) {
                    for (std::size_t i = 0; i < written.size(); i += length(written[i])) {
                        ASSERT_NE(length(written[i]), 0u) << "a write starts inside a character";
                        ASSERT_LE(i + length(written[i]), written.size())
                            << "a write ends inside a character, after " << fill;
                    }
                    joined += written;
                }
                EXPECT_EQ(joined, text + shown + "z") << fill << " kind " << int(console.kind);
            }
        }
    }
}

} // namespace
