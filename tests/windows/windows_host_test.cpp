// The Windows host's console, through the core's own console operations, against a console a
// test stands in for.
#include "console/console.h"
#include "run/messages.h"
#include "run/run.h"

#include "expected.h"
#include "fake_console.h"
#include "fake_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

std::string Render(const std::function<void()>& operations) {
    Console().console.clear();
    Console().wideWrites.clear();
    Console().standardError.clear();
    ConsoleStart();
    operations();
    ConsoleEnd();
    return Console().console;
}

// The run's own banner and failure ending, all but the end of the process.
void Failure() {
    ShowBanner();
    ShowFailure("X");
}

// What Failure shows without colours, each line ended by `lineEnd`, the bell after the failure's.
std::string PlainFailure(const std::string& lineEnd, const std::string& bell) {
    return BannerLines()[0] + lineEnd + BannerLines()[1] + lineEnd + FailureLine("X") + lineEnd +
           bell + lineEnd;
}

// What Failure shows on the console, given the attributes set in turn: the program's name, the
// maker's notice, the purpose, the failure and the start put back.
std::string FailureScreen(const char* const (&set)[5]) {
    const auto mark = [](const char* attribute) { return std::string("{") + attribute + "}"; };
    return mark(set[0]) + ProgramName() + mark(set[1]) + MakerNotice() + "\r\n" + mark(set[2]) +
           Purpose() + "\r\n" + mark(set[3]) + FailureLine("X") + "\r\n\a" + mark(set[4]) + "\r\n";
}

class WindowsConsole : public testing::Test {
  protected:
    void SetUp() override {
        Console() = FakeConsole{};
        _putenv("NO_COLOR=");
    }
};

// The run starts in what new text gets, what the shell writes in, whatever the cells under and
// around the cursor hold (which the themes test under wine shows).
TEST_F(WindowsConsole, StartsInTheConsolesTextAttributeWithBlinkCleared) {
    for (const std::uint16_t text : {0x9F, 0x07, 0x1E, 0x1F, 0xF0, 0x4F, 0x4F0, 0x80F0}) {
        Console().textAttribute = text;
        ConsoleStart();
        EXPECT_EQ(CurrentAttribute, text & 0x7F) << text;
    }
}

// On this console bit 7 is the background's intensity, not blink, and the high byte holds
// display bits: each text, the start's own colours included, is drawn with bit 7 cleared, so no
// text colour (10-15) is its background's (0-7), and with the start's high byte. (The start
// comes back whole as the process ends, which the themes test under wine reads back.)
TEST_F(WindowsConsole, TextsClearBitSevenAndKeepTheHighByte) {
    struct Case {
        std::uint16_t start;
        const char* failure[5]; // as FailureScreen takes them
        const char* help;
    };
    const Case cases[] = {
        {0x07, {"000B", "000E", "000D", "000C", "0007"}, "{000F}help\r\n{0007}"},
        {0x9E, {"001B", "001E", "001D", "001C", "001E"}, "{001F}help\r\n{001E}"},
        {0x1F, {"001B", "001E", "001D", "001C", "001F"}, "help\r\n"},
        {0xF0, {"007B", "007E", "007D", "007C", "0070"}, "{007F}help\r\n{0070}"},
        {0xA0, {"002B", "002E", "002D", "002C", "0020"}, "{002F}help\r\n{0020}"},
        {0x4F0, {"047B", "047E", "047D", "047C", "0470"}, "{047F}help\r\n{0470}"},
        {0x80F0, {"807B", "807E", "807D", "807C", "8070"}, "{807F}help\r\n{8070}"},
    };
    for (const Case& c : cases) {
        Console().textAttribute = c.start;
        EXPECT_EQ(Render(Failure), FailureScreen(c.failure)) << c.start;
        EXPECT_EQ(Render([] {
                      SetColor(15);
                      WriteLine("help");
                  }),
                  c.help)
            << c.start;
        EXPECT_EQ(Console().standardError, "");
    }
}

// Without a console the output is a log: plain UTF-8, LF line ends, no bell, and a control or
// C1 control in a name as "?".
TEST_F(WindowsConsole, WithoutAConsolePlainLinesGoToStandardError) {
    for (const bool present : {false, true}) {
        Console().present = present;
        Console().readable = false; // a console that cannot be read counts as none
        Console().textAttribute = 0xF0;
        EXPECT_EQ(Render(Failure), "");
        EXPECT_EQ(Console().standardError, PlainFailure("\n", "")) << present;
        Console().standardError.clear();
        EXPECT_EQ(Render([] { WriteName("\xce\xa9\xe6\x9d\xb1\x01\xc2\x85\xed\xa0\x80"); }), "");
        EXPECT_EQ(Console().standardError, "\xce\xa9\xe6\x9d\xb1???") << present;
    }
}

// The console is handed wide characters, whatever its code page: a name in any script as itself,
// a control or C1 control as "?", and a long name in parts that each end on a whole character.
TEST_F(WindowsConsole, TheConsoleIsHandedWideCharacters) {
    EXPECT_EQ(Render([] {
                  WriteName(
                      "\xce\xa9\xce\xbc \xe6\x9d\xb1 \xf0\x9f\x98\x80\x01\xc2\x85\x7f\xe2\x80\xae");
              }),
              "\xce\xa9\xce\xbc \xe6\x9d\xb1 \xf0\x9f\x98\x80????");
    ASSERT_EQ(Console().wideWrites.size(), 1u);
    EXPECT_EQ(Console().wideWrites[0], u"\u03a9\u03bc \u6771 \U0001F600????");

    std::string name;
    std::u16string wide;
    while (name.size() < 5000) {
        name += "a\xce\xa9\xe6\x9d\xb1\xf0\x9f\x98\x80";
        wide += u"a\u03a9\u6771\U0001F600";
    }
    Console().wideWrites.clear();
    EXPECT_EQ(Render([&] { WriteName(name); }), name);
    std::u16string joined;
    for (const std::u16string& written : Console().wideWrites) {
        ASSERT_FALSE(written.empty());
        EXPECT_FALSE(written.back() >= 0xD800 && written.back() <= 0xDBFF) << "a pair parted";
        EXPECT_EQ(written.find(u'\ufffd'), std::u16string::npos) << "a character parted";
        joined += written;
    }
    EXPECT_EQ(joined, wide);
    EXPECT_EQ(Console().standardError, "");
}

// The whole run, against the console and file calls a test stands in for, with Ctrl-C coming
// after each of the calls it makes in turn: the run ends at its next step with
// STATUS_CONTROL_C_EXIT, never 0, the record it had opened finished and closed first, the start
// attribute put back where the console takes attributes, and nothing else shown or opened.
class WindowsInterrupt : public testing::Test {
  protected:
    void SetUp() override { _putenv("NO_COLOR="); }
    void TearDown() override {
        Console() = FakeConsole{};
        File() = FakeFile{};
    }

    struct Ending {
        std::uint32_t status;
        std::vector<std::string> steps;
    };

    // One run, Ctrl-C coming once `after` calls were made (never where negative).
    static Ending Run(const FakeConsole& console, FileStep failing, int after) {
        Console() = console;
        File() = FakeFile{};
        File().failing = failing;
        Console().interruptAfter = after;
        Console().steps = after == 0 ? "^C\n" : "";
        std::jmp_buf end;
        Console().end = &end;
        if (setjmp(end) == 0) {
            RunSequence();
        }
        Console().end = nullptr;
        Ending ending{Console().endStatus, {}};
        std::string line;
        for (const char c : Console().steps) {
            if (c == '\n') {
                ending.steps.push_back(line);
                line.clear();
            } else {
                line += c;
            }
        }
        return ending;
    }
};

TEST_F(WindowsInterrupt, CtrlCAtAnyStepEndsTheRunAtTheNextWithTheRecordWhole) {
    constexpr std::uint32_t Interrupted = 0xC000013A; // STATUS_CONTROL_C_EXIT
    struct Case {
        const char* name;
        bool console;           // a console that takes attributes, or a log
        std::uint16_t start;    // what the shell writes in
        FileStep failing;       // the record's failure, or none
        std::uint32_t finished; // the status of the run that Ctrl-C does not reach
    };
    const Case cases[] = {
        {"success on a light theme", true, 0xF0, FileStep::None, 0},
        {"success on a console with display bits", true, 0x80F0, FileStep::None, 0},
        {"a failed write", true, 0x07, FileStep::Write, 1},
        {"a failed open", true, 0x1E, FileStep::Open, 1},
        {"success as a log", false, 0x07, FileStep::None, 0},
    };
    for (const Case& c : cases) {
        FakeConsole console;
        console.present = c.console;
        console.textAttribute = c.start;
        const Ending whole = Run(console, c.failing, -1);
        ASSERT_EQ(whole.status, c.finished) << c.name;
        ASSERT_FALSE(whole.steps.empty()) << c.name;
        const std::vector<std::string> calls(whole.steps.begin(), whole.steps.end() - 1);
        const auto find = [&](const std::string& prefix) {
            for (std::size_t i = 0; i < calls.size(); ++i) {
                if (calls[i].rfind(prefix, 0) == 0) {
                    return static_cast<int>(i);
                }
            }
            return -1;
        };
        const int open = find("open ");
        const int close = find("close");
        ASSERT_GE(open, 0) << c.name;
        char startBack[32];
        std::snprintf(startBack, sizeof startBack, "attribute {%04X}", c.start);
        for (int after = 0; after <= static_cast<int>(calls.size()); ++after) {
            const std::string label =
                std::string(c.name) + ", Ctrl-C after " + std::to_string(after) + " calls";
            Ending ending = Run(console, c.failing, after);
            EXPECT_EQ(ending.status, Interrupted) << label;
            // The console writes in the shell's attribute again.
            const auto last = std::find_if(
                ending.steps.rbegin(), ending.steps.rend(),
                [](const std::string& step) { return step.rfind("attribute ", 0) == 0; });
            if (c.console) {
                EXPECT_TRUE(last != ending.steps.rend() && *last == startBack) << label;
            }
            // The same run up to Ctrl-C; then, but for what only reads the console and for the
            // start attribute, only what finishes the record, and the end.
            std::erase_if(ending.steps, [&, seen = false](const std::string& step) mutable {
                seen = seen || step == "^C";
                return seen &&
                       (step == "console" || step == "read the attribute" || step == startBack);
            });
            std::vector<std::string> expected(calls.begin(), calls.begin() + after);
            expected.push_back("^C");
            if (open < after && after <= close) {
                expected.insert(expected.end(), calls.begin() + after, calls.begin() + close + 1);
            }
            expected.push_back("end C000013A");
            EXPECT_EQ(ending.steps, expected) << label;
        }
    }
}

TEST_F(WindowsConsole, NoColourWhenAskedForNone) {
    _putenv("NO_COLOR=1");
    Console().textAttribute = 0xF0;
    EXPECT_EQ(Render(Failure), PlainFailure("\r\n", "\a"));
}

// TERM describes a terminal that takes sequences: a console shows its colours whatever it says.
TEST_F(WindowsConsole, TermMeansNothingToTheConsole) {
    for (const char* term : {"TERM=dumb", "TERM=xterm"}) {
        _putenv(term);
        Console().textAttribute = 0x07;
        EXPECT_EQ(Render(Failure), FailureScreen({"000B", "000E", "000D", "000C", "0007"})) << term;
    }
    _putenv("TERM=");
}

} // namespace
