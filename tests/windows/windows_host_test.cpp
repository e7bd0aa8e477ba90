// The Windows host's console, through the core's own console operations, against a console a
// test stands in for.
#include "console/console.h"
#include "fake_console.h"

#include <gtest/gtest.h>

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

void Failure() {
    const TextAttribute saved = CurrentAttribute;
    SetColor(11);
    WriteText("DOVRIN");
    SetColor(140);
    WriteLine("Unable!");
    CurrentAttribute = saved;
    WriteLine("\a");
}

class WindowsConsole : public testing::Test {
  protected:
    void SetUp() override {
        Console() = FakeConsole{};
        _putenv("NO_COLOR=");
    }
};

TEST_F(WindowsConsole, StartsInTheAttributeUnderTheCursorWithBlinkCleared) {
    for (const std::uint16_t cell : {0x9F, 0x07, 0x1E, 0xF0, 0x4F}) {
        Console().cellAttribute = cell;
        ConsoleStart();
        EXPECT_EQ(CurrentAttribute, cell & 0x7F) << cell;
    }
}

TEST_F(WindowsConsole, ColoursReachTheConsoleAsAttributesWithoutBlinkAndTheStartComesBack) {
    Console().cellAttribute = 0x9E; // blinking yellow on blue under the cursor
    EXPECT_EQ(Render(Failure), "{1B}DOVRIN{1C}Unable!\r\n\a{1E}\r\n");
    EXPECT_EQ(Render([] {
                  SetColor(15);
                  WriteLine("help");
              }),
              "{1F}help\r\n{1E}");
    EXPECT_EQ(Console().standardError, "");
}

TEST_F(WindowsConsole, WithoutAConsolePlainTextGoesToStandardError) {
    for (const bool present : {false, true}) {
        Console().present = present;
        Console().readable = false; // a console whose cells cannot be read counts as none
        EXPECT_EQ(Render(Failure), "");
        EXPECT_EQ(Console().standardError, "DOVRINUnable!\r\n\a\r\n");
    }
}

TEST_F(WindowsConsole, NoColourWhenAskedForNone) {
    _putenv("NO_COLOR=1");
    EXPECT_EQ(Render(Failure), "DOVRINUnable!\r\n\a\r\n");
}

} // namespace
