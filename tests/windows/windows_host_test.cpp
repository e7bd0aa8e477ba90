// The Windows host's console, through the core's own console operations, against a console a
// test stands in for.
#include "console/console.h"
#include "run/messages.h"

#include "expected.h"
#include "fake_console.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

std::string Render(const std::function<void()>& operations) {
    Console().console.clear();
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

TEST_F(WindowsConsole, StartsInTheAttributeUnderTheCursorWithBlinkCleared) {
    for (const std::uint16_t cell : {0x9F, 0x07, 0x1E, 0xF0, 0x4F, 0x4F0, 0x80F0}) {
        Console().cellAttribute = cell;
        ConsoleStart();
        EXPECT_EQ(CurrentAttribute, cell & 0x7F) << cell;
    }
}

// On this console bit 7 is the background's intensity and the high byte holds display bits:
// each attribute set keeps them from the start, the model's blink is not shown, and the start
// attribute comes back whole, so a light theme (color F0) stays black on bright white.
TEST_F(WindowsConsole, EveryAttributeKeepsTheStartsHighBitsAndTheStartComesBackWhole) {
    struct Case {
        std::uint16_t start;
        const char* failure[5]; // as FailureScreen takes them
        const char* help;
    };
    const Case cases[] = {
        {0x07, {"000B", "000E", "000D", "000C", "0007"}, "{000F}help\r\n{0007}"},
        {0x9E, {"009B", "009E", "009D", "009C", "009E"}, "{009F}help\r\n{009E}"},
        {0xF0, {"00FB", "00FE", "00FD", "00FC", "00F0"}, "{00FF}help\r\n{00F0}"},
        {0x4F0, {"04FB", "04FE", "04FD", "04FC", "04F0"}, "{04FF}help\r\n{04F0}"},
        {0x80F0, {"80FB", "80FE", "80FD", "80FC", "80F0"}, "{80FF}help\r\n{80F0}"},
    };
    for (const Case& c : cases) {
        Console().cellAttribute = c.start;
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

// Without a console the output is a log: plain text, LF line ends, no bell.
TEST_F(WindowsConsole, WithoutAConsolePlainLinesGoToStandardError) {
    for (const bool present : {false, true}) {
        Console().present = present;
        Console().readable = false; // a console whose cells cannot be read counts as none
        Console().cellAttribute = 0xF0;
        EXPECT_EQ(Render(Failure), "");
        EXPECT_EQ(Console().standardError, PlainFailure("\n", "")) << present;
    }
}

// Ctrl-C after the banner: the handler puts the whole start attribute back and leaves the ending
// to the default handling; what the run does before it ends sets no colour again.
TEST_F(WindowsConsole, CtrlCPutsTheStartAttributeBackAndLetsTheProcessEnd) {
    for (const std::uint16_t start : {0x07, 0xF0, 0x80F0}) {
        Console().cellAttribute = start;
        Console().console.clear();
        ConsoleStart();
        SetColor(13);
        WriteLine("Creates");
        FlushConsole();
        ASSERT_NE(Console().interruptHandler, nullptr) << start;
        EXPECT_FALSE(Console().interruptHandler()) << start;
        SetColor(10);
        WriteLine("Successful!");
        FlushConsole();
        char expected[64];
        std::snprintf(expected, sizeof expected, "{%04X}Creates\r\n{%04X}Successful!\r\n",
                      (start & 0xFFF0) | 13, start); // light magenta on the start background
        EXPECT_EQ(Console().console, expected) << start;
    }
}

// Without a console there is no colour to put back, and nothing is installed to do it.
TEST_F(WindowsConsole, WithoutAConsoleCtrlCIsLeftAlone) {
    Console().present = false;
    ConsoleStart();
    EXPECT_EQ(Console().interruptHandler, nullptr);
}

TEST_F(WindowsConsole, NoColourWhenAskedForNone) {
    _putenv("NO_COLOR=1");
    Console().cellAttribute = 0xF0;
    EXPECT_EQ(Render(Failure), PlainFailure("\r\n", "\a"));
}

} // namespace
