// Names of every length, up to the longest single argument Linux takes, shown whole in the
// failure message on a terminal that is left as it was found.
#include "harness.h"

#include "expected.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The console holds 1024 bytes before it sends them.
constexpr std::size_t Buffer = 1024;

// The terminal's raw bytes without the run's colour sequences (ESC [ digits ; ... m); false in
// `onlyColours` when any other sequence or a lone ESC came.
std::string WithoutColours(const std::string& raw, bool& onlyColours) {
    std::string text;
    onlyColours = true;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\x1b') {
            text += raw[i];
            continue;
        }
        const std::size_t end = raw.find_first_not_of("0123456789;", i + 2);
        onlyColours = onlyColours && raw.compare(i, 2, "\x1b[") == 0 && end != std::string::npos &&
                      raw[end] == 'm';
        i = end == std::string::npos ? raw.size() : end;
    }
    return text;
}

// Also on a terminal left non-blocking by another program, where the console's writes meet
// EAGAIN whenever the terminal has not yet taken what came before.
TEST(LongName, EveryLengthIsAFailureShownWholeOnATerminalLeftAsItWas) {
    // Just under, at and past the buffer; where the overflow reached the console's modes and
    // where it crashed; tens of KiB; and MAX_ARG_STRLEN less its NUL.
    for (const std::size_t length : {Buffer - 40, Buffer - 16, Buffer, Buffer + 1, Buffer + 5,
                                     std::size_t{3900}, std::size_t{40000}, std::size_t{131071}}) {
        for (const bool nonBlocking : {false, true}) {
            SCOPED_TRACE(nonBlocking ? "non-blocking" : "blocking");
            TempDir dir;
            // DEL, a C1 control in UTF-8 and a C0 control at the end, where the overflow let them
            // through raw, each one "?".
            const std::string tail = "\x7f\xc2\x9b\x01";
            const std::string name = std::string(length - tail.size(), 'd') + tail;
            const std::string shown =
                std::string(length - tail.size(), 'd') + "???" + "/LASTTIME.TXT";
            const RunResult run =
                RunDovrin({.args = {name}, .directory = dir.path, .nonBlocking = nonBlocking});
            EXPECT_EQ(run.status, 1) << length;
            EXPECT_EQ(run.standardOutput, "") << length;
            EXPECT_FALSE(Exists(dir.path + "/LASTTIME.TXT")) << length;

            bool onlyColours = false;
            const std::string text = WithoutColours(run.raw, onlyColours);
            EXPECT_TRUE(onlyColours) << length;
            const std::string message = FailureLine(shown) + "\r\n\a\r\n";
            EXPECT_TRUE(text.ends_with(message)) << length << ": " << text.substr(0, 200);
            // No control but the line ends and the bell, no DEL, no C1 control in UTF-8.
            EXPECT_EQ(text.find_first_of(std::string("\x00\x01\x1b\x7f", 4)), std::string::npos)
                << length;
            EXPECT_EQ(text.find("\xc2\x9b"), std::string::npos) << length;
            EXPECT_EQ(run.bells, 1) << length;

            // The message's last row, above the empty line and the cursor's row, blinks in light
            // red up to its "!".
            int row = 24;
            while (row > 0 && run.Row(row).empty()) {
                --row;
            }
            ASSERT_LE(row, 22) << length;
            const std::string line = FailureLine(shown);
            const std::size_t lastRow = line.size() % 80 == 0 ? 80 : line.size() % 80;
            EXPECT_EQ(run.Row(row), line.substr(line.size() - lastRow)) << length;
            const Cell& bang = run.At(row, static_cast<int>(lastRow) - 1);
            EXPECT_TRUE(bang.blink && bang.foreground == 9) << length;
            // What the terminal writes next is in its own colours: a character sent after the run
            // lands on the cursor's row in the default rendition.
            RunResult after = run;
            after.raw += "P";
            ReadScreen(after);
            const Cell& probe = after.At(row + 2, 0);
            EXPECT_EQ(probe.text, "P") << length;
            EXPECT_TRUE(probe.foreground == -1 && probe.background == -1 && !probe.bold &&
                        !probe.blink)
                << length;
        }
    }
}

} // namespace
