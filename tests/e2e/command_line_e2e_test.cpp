#include "harness.h"

#include "expected.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

namespace {

// The directories each case may name; the record goes to at most one of them.
void MakeDirectories(const std::string& dir) {
    for (const char* sub : {"sub", "sub/deeper", "other", "my", "my dir", "tab\there",
                            "h\xc3\xa9llo \xe2\x82\xac\xf0\x9d\x84\x9e"}) {
        ASSERT_EQ(mkdir((dir + "/" + sub).c_str(), 0755), 0) << sub;
    }
}

TEST(CommandLine, EachArgumentAsTheShellHandsItOver) {
    const Expected cases[] = {
        {{}, 0, SuccessRows(), "LASTTIME.TXT"},
        {{"sub"}, 0, SuccessRows(), "sub/LASTTIME.TXT"},
        {{"sub\\"}, 0, SuccessRows(), "sub/LASTTIME.TXT"},
        {{"sub\\deeper"}, 0, SuccessRows(), "sub/deeper/LASTTIME.TXT"},
        {{"/X", "sub"}, 0, SuccessRows(), "sub/LASTTIME.TXT"},
        {{"-q", "/X"}, 0, SuccessRows(), "LASTTIME.TXT"},
        {{"sub", "/?"}, 0, SuccessRows(), "sub/LASTTIME.TXT"},
        {{"sub", "other"}, 0, SuccessRows(), "sub/LASTTIME.TXT"},
        // A quoted name is one argument, blanks and tabs included; an empty one is none.
        {{"my dir"}, 0, SuccessRows(), "my dir/LASTTIME.TXT"},
        {{"tab\there"}, 0, SuccessRows(), "tab\there/LASTTIME.TXT"},
        {{"", "sub"}, 0, SuccessRows(), "sub/LASTTIME.TXT"},
        {{"my dir\\"}, 0, SuccessRows(), "my dir/LASTTIME.TXT"},
        {{" /?"}, 1, FailureRows(" /?\\LASTTIME.TXT"), ""},
        // A UTF-8 name is written into and shown as typed.
        {{"h\xc3\xa9llo \xe2\x82\xac\xf0\x9d\x84\x9e"},
         0,
         SuccessRows(),
         "h\xc3\xa9llo \xe2\x82\xac\xf0\x9d\x84\x9e/LASTTIME.TXT"},
        {{"h\xc3\xa9llo/n\xc3\xb6"}, 1, FailureRows("h\xc3\xa9llo/n\xc3\xb6\\LASTTIME.TXT"), ""},
        {{"no/such"}, 1, FailureRows("no/such\\LASTTIME.TXT"), ""},
        // Long switches are directories.
        {{"--help"}, 1, FailureRows("--help\\LASTTIME.TXT"), ""},
        {{"/h"}, 2, HelpRows(), ""},
        {{"/H"}, 2, HelpRows(), ""},
        {{"-h"}, 2, HelpRows(), ""},
        {{"-H"}, 2, HelpRows(), ""},
        {{"/?"}, 2, HelpRows(), ""},
        {{"-?"}, 2, HelpRows(), ""},
        {{"", "/x", "-?", "sub"}, 2, HelpRows(), ""},
    };
    for (const Expected& c : cases) {
        TempDir dir;
        MakeDirectories(dir.path);
        ExpectRun(dir.path, c);
    }
}

TEST(CommandLine, TheHelpIsInWhiteAndTheTerminalGetsItsColoursBack) {
    TempDir dir;
    const RunResult run = RunDovrin({.args = {"/?"}, .directory = dir.path});
    EXPECT_EQ(run.status, 2);
    const std::vector<std::string> help = HelpLines();
    for (std::size_t i = 0; i < help.size(); ++i) {
        const int row = 2 + static_cast<int>(i);
        for (int column = 0; column < static_cast<int>(help[i].size()); ++column) {
            const Cell& cell = run.At(row, column);
            EXPECT_TRUE(cell.bold && cell.foreground == -1 && !cell.blink)
                << "row " << row << " column " << column;
        }
    }
    EXPECT_EQ(run.raw.substr(run.raw.size() - 4), "\x1b[0m");
}

TEST(CommandLine, AnAbsoluteDirectoryWithABlank) {
    TempDir dir;
    TempDir elsewhere;
    MakeDirectories(dir.path);
    ExpectRun(elsewhere.path, {{dir.path + "/my dir"}, 0, SuccessRows(), ""});
    EXPECT_EQ(ReadFile(dir.path + "/my dir/LASTTIME.TXT").size(), 64u);
    EXPECT_FALSE(Exists(dir.path + "/my/LASTTIME.TXT"));
    EXPECT_FALSE(Exists(elsewhere.path + "/LASTTIME.TXT"));
}

// A directory too long to hold with the file name is never cut short, even when it exists.
TEST(CommandLine, APathTooLongToHoldWritesNothing) {
    TempDir dir;
    const std::string name(67, 'd');
    ASSERT_EQ(mkdir((dir.path + "/" + name).c_str(), 0755), 0);
    ASSERT_EQ(mkdir((dir.path + "/" + name.substr(0, 66)).c_str(), 0755), 0);
    ExpectRun(dir.path, {{name}, 1, FailureRows(name + "\\LASTTIME.TXT"), ""});
    ExpectRun(dir.path,
              {{name.substr(0, 66)}, 0, SuccessRows(), name.substr(0, 66) + "/LASTTIME.TXT"});
}

} // namespace
