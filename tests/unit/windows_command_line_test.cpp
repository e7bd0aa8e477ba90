#include "host/windows/command_line.h"
#include "run/command_line.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SkipProgramName, LeavesTheTailQuotedNameOrNot) {
    struct Case {
        const char* line;
        const char* tail;
    };
    const Case cases[] = {
        {"dovrin.exe", ""},
        {"dovrin.exe C:\\PL", " C:\\PL"},
        {"dovrin\t/?", "\t/?"},
        {"\"C:\\Program Files\\dovrin.exe\" C:\\PL /?", " C:\\PL /?"},
        {"\"C:\\Program Files\\dovrin.exe\"C:\\PL", "C:\\PL"},
        {"\"unterminated C:\\PL", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(std::string(SkipProgramName(c.line)), c.tail) << c.line;
    }
}

// The raw line as Windows hands it over, to what the run does: after the program's name, codes
// 0-32 separate and quotes are characters like any other.
TEST(WindowsCommandLine, TheRawLineIsSplitByTheRuleWithNoQuoting) {
    constexpr CommandAction Write = CommandAction::UseTarget;
    constexpr CommandAction Help = CommandAction::ShowHelp;
    struct Case {
        const char* line;
        CommandAction action;
        const char* target; // path + pathEnd
    };
    const Case cases[] = {
        {"dovrin.exe", Write, "LASTTIME.TXT"},
        {"\"C:\\Program Files\\dovrin.exe\"", Write, "LASTTIME.TXT"},
        {"\"C:\\Program Files\\dovrin.exe\" C:\\PL", Write, "C:\\PL\\LASTTIME.TXT"},
        {"dovrin.exe C:\\my dir", Write, "C:\\my\\LASTTIME.TXT"},
        {"dovrin.exe \"C:\\my dir\"", Write, "\"C:\\my\\LASTTIME.TXT"},
        {"dovrin.exe \"C:\\PL\\\"", Write, "\"C:\\PL\\\"\\LASTTIME.TXT"},
        {"dovrin.exe \"\" /?", Write, "\"\"\\LASTTIME.TXT"},
        {"dovrin.exe \"/?\"", Write, "\"/?\"\\LASTTIME.TXT"},
        {"dovrin.exe\tC:\\PL\\", Write, "C:\\PL\\LASTTIME.TXT"},
        {"dovrin.exe  /X \t -h  C:\\PL", Help, ""},
        {"\"dovrin.exe\"/?", Help, ""},
        {"dovrin.exe \x01/x\x1f"
         "C:\\PL\x7f /h",
         Write, "C:\\PL\x7f\\LASTTIME.TXT"},
    };
    for (const Case& c : cases) {
        const char* const pieces[] = {SkipProgramName(c.line)};
        const CommandOutcome outcome = DecideCommandLine({pieces, false});
        EXPECT_EQ(outcome.action, c.action) << c.line;
        if (c.action == Write) {
            EXPECT_EQ(std::string(outcome.path) + std::string(outcome.pathEnd), c.target) << c.line;
        }
    }
}

} // namespace
