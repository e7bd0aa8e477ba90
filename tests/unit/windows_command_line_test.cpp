#include "host/windows/command_line.h"
#include "host/windows/unicode.h"
#include "run/command_line.h"
#include "same_ascii.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Shows UTF-16 in a failure message, each unit past ASCII as \uXXXX.
std::string Shown(std::u16string_view units) {
    std::string shown;
    for (const char16_t unit : units) {
        if (unit >= 32 && unit < 127) {
            shown += static_cast<char>(unit);
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(unit));
            shown += escape;
        }
    }
    return shown;
}

constexpr std::u16string_view Module = u"C:\\Program Files\\dovrin\\dovrin.exe";

TEST(ProgramNameEnd, EndsWhereTheCRuntimeAndCmdEndIt) {
    struct Case {
        std::u16string_view line;
        std::u16string_view tail;
        std::u16string_view module = Module;
    };
    const Case cases[] = {
        {u"dovrin.exe", u""},
        {u"dovrin.exe C:\\PL", u" C:\\PL"},
        {u"dovrin\t/?", u"\t/?"},
        {u"\"C:\\Program Files\\dovrin\\dovrin.exe\" C:\\PL /?", u" C:\\PL /?"},
        {u"\"unterminated C:\\PL", u""},
        // Quotes group, wherever they are, and are no part of the name: it runs on after a
        // closing quote, up to a blank or tab outside quotes.
        {u"\"dovrin.exe\"x y", u" y"},
        {u"\"C:\\Program Files\\dovrin\\dovrin.exe\"C:\\PL", u""},
        {u"dovrin\"x\" y", u" y"},
        {u"\"dovrin x\"y /?", u" /?"},
        {u"\"C:\\Program Files\"\\dovrin\\dovrin.exe /?", u" /?"},
        {u"\"dovrin\"\" /?", u""},
        {u"dovrin\"\t/? C:\\PL", u""},
        {u"\"\" /?", u" /?"},
        // A "/" outside quotes after the file name, a quoted part of it or not, ends the name; a
        // "/" inside quotes is part of it.
        {u"\"dovrin\"/?", u"/?"},
        {u"\"C:\\Program Files\\dovrin\\dovrin.exe\"/?", u"/?"},
        {u"dov\"rin\".exe/h", u"/h"},
        {u"\"dovrin/?\"", u""},
        {u"\"dovrin/?\" C:\\PL", u" C:\\PL"},
        {u"", u""},
        // cmd hands the line over as typed: the program's own name, with or without .exe and
        // in any case, ends at a "/".
        {u"dovrin/?", u"/?"},
        {u"DOVRIN.EXE/h", u"/h"},
        {u"C:\\bin\\dovrin.exe/?", u"/?"},
        {u"C:dovrin/?", u"/?"},
        {u"dovrin/X C:\\PL", u"/X C:\\PL"},
        // A path with "/" in it, to the program, is its name whole.
        {u"C:/bin/dovrin.exe /?", u" /?"},
        {u"C:/bin/dovrin.exe", u""},
        {u"C:/dovrin/dovrin.exe", u""},
        {u"C:/dovrin/dovrin.exe/?", u"/?"},
        {u"..\\dovrin/dovrin /?", u" /?"},
        // Another name is not the program's: only a blank ends it.
        {u"dovrinx/?", u""},
        {u"xdovrin/?", u""},
        {u"dovrin.ex/?", u""},
        // The program's own name as Windows has it, whatever it was renamed to.
        {u"hub/?", u"/?", u"D:\\tools\\HUB.EXE"},
        {u"dovrin/?", u"", u"D:\\tools\\HUB.EXE"},
        {u"tool.com/?", u"/?", u"tool.com"},
        {u"tool/?", u"", u"tool.com"},
        // Without its own name, the program's name ends at a blank alone.
        {u"dovrin/?", u"", u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.line.substr(ProgramNameEnd(c.line, c.module, SameAscii)), c.tail)
            << Shown(c.line) << " as " << Shown(c.module);
    }
}

// The arguments as UTF-8 strings.
std::vector<std::string> Split(std::u16string_view tail) {
    static WinArguments arguments;
    SplitArguments(tail, &arguments);
    return {arguments.pieces, arguments.pieces + arguments.count};
}

using Strings = std::vector<std::string>;

// The rules of "Parsing C command-line arguments", its own examples first.
TEST(SplitArguments, SplitsAsTheCRuntimeDoes) {
    struct Case {
        std::u16string_view tail;
        Strings arguments;
    };
    const Case cases[] = {
        {u"\"abc\" d e", {"abc", "d", "e"}},
        {u"a\\\\b d\"e f\"g h", {"a\\\\b", "de fg", "h"}},
        {u"a\\\\\\\"b c d", {"a\\\"b", "c", "d"}},
        {u"a\\\\\\\\\"b c\" d e", {"a\\\\b c", "d", "e"}},
        {u"a\"b\"\" c d", {"ab\" c d"}},
        // Blanks and tabs separate, any number of them; nothing else does.
        {u"", {}},
        {u" \t ", {}},
        {u"  C:\\PL\t/X ", {"C:\\PL", "/X"}},
        {u"a\nb\x01"
         "c",
         {"a\nb\x01"
          "c"}},
        // Quotes group, anywhere in an argument, and a line may end inside them.
        {u"\"C:\\My Hub\"", {"C:\\My Hub"}},
        {u"\"C:\\My Hub\"\\x", {"C:\\My Hub\\x"}},
        {u"C:\\\"My Hub\"\\x", {"C:\"My", "Hub\\x"}},
        {u"\"a b", {"a b"}},
        {u"\"\"", {""}},
        {u"\"\" /?", {"", "/?"}},
        {u"a\"\"b", {"ab"}},
        {u"\"a\"\"b\" c", {"a\"b", "c"}},
        {u"\"\"\"\"", {"\""}},
        // Backslashes stand as they are but before a quote.
        {u"\\\\server\\share\\", {"\\\\server\\share\\"}},
        {u"\"C:\\My Hub\\\\\"", {"C:\\My Hub\\"}},
        {u"\"C:\\My Hub\\\"", {"C:\\My Hub\""}},
        {u"\\\"", {"\""}},
        {u"\\\\\"a b\"", {"\\a b"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Split(c.tail), c.arguments) << Shown(c.tail);
    }
}

TEST(SplitArguments, EachArgumentIsUtf8AndALoneSurrogateStaysUnusable) {
    struct Case {
        std::u16string_view tail;
        Strings arguments;
    };
    const Case cases[] = {
        {u"\u0141\u00f3d\u017a",
         {"\xc5\x81\xc3\xb3"
          "d\xc5\xba"}},
        {u"a\uff3cb",
         {"a\xef\xbc\xbc"
          "b"}},
        {u"\u03a9\u03bc\u03ad\u03b3\u03b1 \u6771\u4eac",
         {"\xce\xa9\xce\xbc\xce\xad\xce\xb3\xce\xb1", "\xe6\x9d\xb1\xe4\xba\xac"}},
        {u"\U0001F600", {"\xf0\x9f\x98\x80"}},
        // A pair parted by a quote is a pair in the argument.
        {u"\xd83d\"\xde00\"", {"\xf0\x9f\x98\x80"}},
        // Not valid UTF-16: the bytes a surrogate would have, which no well-formed UTF-8 holds.
        {u"\xd800", {"\xed\xa0\x80"}},
        {u"x\xdc00y", {"x\xed\xb0\x80y"}},
        {u"\xd800\xd800\xdc00", {"\xed\xa0\x80\xf0\x90\x80\x80"}},
        {u"\xdbff \xdfff", {"\xed\xaf\xbf", "\xed\xbf\xbf"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Split(c.tail), c.arguments) << Shown(c.tail);
    }
}

// The longest line Windows holds, of the most arguments it can give: all of them, in the room
// the host keeps, and nothing past it.
TEST(SplitArguments, TheLongestLinesFit) {
    std::u16string most;
    for (std::size_t i = 0; i < CommandLineUnits / 2; ++i) {
        most += u"a ";
    }
    most += u"\u6771";
    const Strings split = Split(most);
    ASSERT_EQ(split.size(), MostArguments);
    EXPECT_EQ(split.back(), "\xe6\x9d\xb1");
    const std::u16string widest(CommandLineUnits, u'\u6771');
    EXPECT_EQ(Split(widest).at(0).size(), 3 * CommandLineUnits);
    // What lies past the longest line is dropped.
    EXPECT_EQ(Split(widest + u" b").size(), 1u);
}

// The whole line, as Windows hands it over, to what the run does.
TEST(WindowsCommandLine, QuotedNamesSwitchesAndTheLimitInUtf8Bytes) {
    constexpr CommandAction Write = CommandAction::UseTarget;
    constexpr CommandAction Help = CommandAction::ShowHelp;
    constexpr CommandAction TooLong = CommandAction::PathTooLong;
    std::u16string greek33 = u"dovrin ";
    for (int i = 0; i < 33; ++i) {
        greek33 += u'\u03a9';
    }
    const std::u16string greek34 = greek33 + u'\u03a9';
    std::string omegas(66, '\0');
    for (std::size_t i = 0; i < omegas.size(); i += 2) {
        omegas[i] = '\xce';
        omegas[i + 1] = '\xa9';
    }
    struct Case {
        std::u16string_view line;
        CommandAction action;
        std::string target; // path + pathEnd
    };
    const Case cases[] = {
        {u"dovrin.exe", Write, "LASTTIME.TXT"},
        {u"\"C:\\Program Files\\dovrin\\dovrin.exe\" C:\\PL", Write, "C:\\PL\\LASTTIME.TXT"},
        {u"dovrin \"C:\\My Hub\"", Write, "C:\\My Hub\\LASTTIME.TXT"},
        // The program's name runs on after its closing quote: x is part of it.
        {u"\"dovrin.exe\"x y", Write, "y\\LASTTIME.TXT"},
        {u"dovrin C:\\My Hub", Write, "C:\\My\\LASTTIME.TXT"},
        // PowerShell quotes a name with a blank; 7.3 and later double a backslash before the
        // closing quote, 5.1 does not, which leaves a quote in the name, one Windows refuses.
        {u"dovrin \"C:\\My Hub\\\\\"", Write, "C:\\My Hub\\LASTTIME.TXT"},
        {u"dovrin \"C:\\My Hub\\\"", Write, "C:\\My Hub\"\\LASTTIME.TXT"},
        {u"dovrin/?", Help, ""},
        {u"dovrin.exe/h C:\\PL", Help, ""},
        {u"dovrin \"/?\"", Help, ""},
        {u"dovrin \"\" /?", Help, ""},
        {u"dovrin \"\" C:\\PL", Write, "C:\\PL\\LASTTIME.TXT"},
        {u"dovrin /X \"C:\\PL\\\\\"", Write, "C:\\PL\\LASTTIME.TXT"},
        {u"dovrin --help", Write, "--help\\LASTTIME.TXT"},
        {u"dovrin /\u00e9", Write, "/\xc3\xa9\\LASTTIME.TXT"},
        {u"dovrin \u0141\u00f3d\u017a", Write,
         "\xc5\x81\xc3\xb3"
         "d\xc5\xba\\LASTTIME.TXT"},
        {u"dovrin a\uff3cb", Write,
         "a\xef\xbc\xbc"
         "b\\LASTTIME.TXT"},
        // 79 bytes of UTF-8, the limit, and one character past it.
        {greek33, Write, omegas + "\\LASTTIME.TXT"},
        {greek34, TooLong, omegas + "\xce\xa9\\LASTTIME.TXT"},
        // Not valid UTF-16: a directory that can never be opened; after the directory, nothing.
        {u"dovrin \xd800x", Write, "\xed\xa0\x80x\\LASTTIME.TXT"},
        {u"dovrin C:\\PL \xd800", Write, "C:\\PL\\LASTTIME.TXT"},
    };
    static WinArguments arguments;
    for (const Case& c : cases) {
        SplitArguments(c.line.substr(ProgramNameEnd(c.line, Module, SameAscii)), &arguments);
        const CommandOutcome outcome =
            DecideCommandLine({{arguments.pieces, arguments.count}, true});
        EXPECT_EQ(outcome.action, c.action) << Shown(c.line);
        if (c.action != Help) {
            EXPECT_EQ(std::string(outcome.path) + std::string(outcome.pathEnd), c.target)
                << Shown(c.line);
        }
    }
}

// The path back to UTF-16 for CreateFileW.
TEST(NameToUtf16, OnlyWellFormedUtf8ThatFits) {
    struct Case {
        std::string name;
        std::size_t room;
        bool converts;
        std::u16string units;
    };
    const Case cases[] = {
        {"", 1, true, u""},
        {"C:\\PL\\LASTTIME.TXT", 19, true, u"C:\\PL\\LASTTIME.TXT"},
        {"C:\\PL\\LASTTIME.TXT", 18, false, u""},
        {"\xc5\x81\xc3\xb3"
         "d\xc5\xba\\x",
         7, true, u"\u0141\u00f3d\u017a\\x"},
        {"\xf0\x9f\x98\x80", 3, true, u"\U0001F600"},
        {"\xf0\x9f\x98\x80", 2, false, u""},
        {"", 0, false, u""},
        // A lone surrogate's bytes, an overlong form, a cut character, a stray continuation,
        // a code page's byte: none names a file.
        {"\xed\xa0\x80x", 80, false, u""},
        {"\xc0\xaf", 80, false, u""},
        {"a\xe6\x9d", 80, false, u""},
        {"\x80", 80, false, u""},
        {"Donn\xe9"
         "es",
         80, false, u""},
        {std::string("a\0b", 3), 80, false, u""},
    };
    for (const Case& c : cases) {
        char16_t units[80];
        const bool converts = NameToUtf16(c.name, units, c.room);
        EXPECT_EQ(converts, c.converts) << c.name << " in " << c.room;
        if (converts && c.converts) {
            EXPECT_EQ(std::u16string(units), c.units) << c.name;
        }
    }
}

// Every Unicode scalar value goes through UTF-8 and back as itself, in a name and in a text.
TEST(NameToUtf16, EveryCharacterComesBackAsItself) {
    for (char32_t code = 1; code <= 0x10FFFF; ++code) {
        if (code >= 0xD800 && code <= 0xDFFF) {
            continue;
        }
        std::u16string units;
        if (code < 0x10000) {
            units += static_cast<char16_t>(code);
        } else {
            units += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
            units += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        }
        char bytes[8];
        Utf8Out out{bytes};
        for (const char16_t unit : units) {
            PutUnit(out, unit);
        }
        EndUnits(out);
        char16_t back[4];
        ASSERT_TRUE(NameToUtf16({bytes, out.size}, back, 4))
            << std::hex << static_cast<unsigned>(code);
        ASSERT_EQ(std::u16string(back), units) << std::hex << static_cast<unsigned>(code);
        std::size_t count = 0;
        ASSERT_EQ(TextToUtf16({bytes, out.size}, back, 4, &count), out.size)
            << std::hex << static_cast<unsigned>(code);
        ASSERT_EQ(std::u16string(back, count), units) << std::hex << static_cast<unsigned>(code);
    }
}

// The console's text, in parts of any room: whole characters in each, all of them in order, and
// U+FFFD for a byte that starts none.
TEST(TextToUtf16, PartsEndOnWholeCharacters) {
    const std::string text = "a\xc3\xa9\xe6\x9d\xb1\xf0\x9f\x98\x80z\x80\xe6\x9d"
                             "b";
    const std::u16string whole = u"a\u00e9\u6771\U0001F600z\ufffd\ufffd\ufffdb";
    for (std::size_t room = 2; room <= 8; ++room) {
        std::u16string joined;
        std::string_view rest = text;
        while (!rest.empty()) {
            char16_t units[8];
            std::size_t count = 0;
            const std::size_t taken = TextToUtf16(rest, units, room, &count);
            ASSERT_GT(taken, 0u) << room;
            ASSERT_LE(count, room);
            EXPECT_FALSE(units[count - 1] >= 0xD800 && units[count - 1] <= 0xDBFF)
                << "a pair parted in a room of " << room;
            joined.append(units, count);
            rest.remove_prefix(taken);
        }
        EXPECT_EQ(joined, whole) << room;
    }
    // A pair needs two units: in a room of one, nothing is taken.
    char16_t unit = 0;
    std::size_t count = 0;
    EXPECT_EQ(TextToUtf16("\xf0\x9f\x98\x80", &unit, 1, &count), 0u);
    EXPECT_EQ(count, 0u);
}

} // namespace
