#include "host/windows_command_line.h"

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

} // namespace
