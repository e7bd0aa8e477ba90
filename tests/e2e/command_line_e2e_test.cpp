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
        {{" /?"}, 1, FailureRows(" /?/LASTTIME.TXT"), ""},
        // A UTF-8 name is written into and shown as typed.
        {{"h\xc3\xa9llo \xe2\x82\xac\xf0\x9d\x84\x9e"},
         0,
         SuccessRows(),
         "h\xc3\xa9llo \xe2\x82\xac\xf0\x9d\x84\x9e/LASTTIME.TXT"},
        {{"h\xc3\xa9llo/n\xc3\xb6"}, 1, FailureRows("h\xc3\xa9llo/n\xc3\xb6/LASTTIME.TXT"), ""},
        {{"no/such"}, 1, FailureRows("no/such/LASTTIME.TXT"), ""},
        // A "\\" typed in the name is a separator too: the message names the file tried.
        {{"no\\such\\"}, 1, FailureRows("no/such/LASTTIME.TXT"), ""},
        {{"sub\\none"}, 1, FailureRows("sub/none/LASTTIME.TXT"), ""},
        // --help and --version are answered on standard output (below); every other long
        // argument is a directory, and so are they after the directory.
        {{"sub", "--help"}, 0, SuccessRows(), "sub/LASTTIME.TXT"},
        {{"--helpme"}, 1, FailureRows("--helpme/LASTTIME.TXT"), ""},
        {{"--quiet"}, 1, FailureRows("--quiet/LASTTIME.TXT"), ""},
        {{"--quiet", "--help"}, 1, FailureRows("--quiet/LASTTIME.TXT"), ""},
        {{"--", "sub"}, 0, SuccessRows(), "sub/LASTTIME.TXT"},
        {{"sub", "--version"}, 0, SuccessRows(), "sub/LASTTIME.TXT"},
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

// --help and --version: the help text or the version line on standard output and status 0,
// before anything else, whatever standard output is: a file, a pipe (dovrin --help | less), or
// the terminal itself, which gets the same plain text, no colour and no banner. Nothing reaches
// standard error, and no record is written, though the directory could take one.
TEST(CommandLine, TheLongOptionsGoToStandardOutputAlone) {
    struct Case {
        std::vector<std::string> args;
        OutputTo outputTo;
        std::string text;
    };
    const Case cases[] = {
        {{"--version"}, OutputTo::File, VersionLine()},
        {{"/X", "-q", "--version"}, OutputTo::File, VersionLine()},
        {{"--version", "sub"}, OutputTo::File, VersionLine()},
        {{"--version", "/?"}, OutputTo::File, VersionLine()},
        {{"--version"}, OutputTo::Pipe, VersionLine()},
        {{"--version"}, OutputTo::Terminal, VersionLine()},
        {{"--help"}, OutputTo::File, HelpText()},
        {{"--help"}, OutputTo::Pipe, HelpText()},
        {{"--help"}, OutputTo::Terminal, HelpText()},
        {{"/X", "--help", "sub"}, OutputTo::Pipe, HelpText()},
        {{"--help", "/?"}, OutputTo::File, HelpText()},
        {{"--help", "--version"}, OutputTo::File, HelpText()},
    };
    const char* const shownTo[] = {"a file", "the terminal", "a pipe"};
    for (const Case& c : cases) {
        const std::string shown = c.args[0] + " to " + shownTo[static_cast<int>(c.outputTo)];
        TempDir dir;
        MakeDirectories(dir.path);
        const RunResult run =
            RunDovrin({.args = c.args, .directory = dir.path, .outputTo = c.outputTo});
        EXPECT_EQ(run.status, 0) << shown;
        if (c.outputTo == OutputTo::Terminal) {
            // Raw mode: the bytes as written, LF alone, and not one escape sequence.
            EXPECT_EQ(run.raw, c.text) << shown;
            EXPECT_EQ(run.Row(0), c.text.substr(0, c.text.find('\n'))) << shown;
        } else {
            EXPECT_EQ(run.standardOutput, c.text) << shown;
            EXPECT_EQ(run.raw, "") << shown << ": the terminal gets nothing";
        }
        EXPECT_FALSE(Exists(dir.path + "/LASTTIME.TXT")) << shown;
        EXPECT_FALSE(Exists(dir.path + "/sub/LASTTIME.TXT")) << shown;
    }
    // Standard error is not the terminal's: nothing goes there either.
    for (const char* option : {"--version", "--help"}) {
        TempDir dir;
        const RunResult logged =
            RunDovrin({.args = {option}, .directory = dir.path, .standardError = ErrorTo::File});
        EXPECT_EQ(logged.status, 0) << option;
        EXPECT_EQ(logged.standardOutput,
                  option == std::string("--help") ? HelpText() : VersionLine());
        EXPECT_EQ(logged.standardError, "") << option;
    }
}

// An answer that standard output cannot take is no success: status 1, and still nothing else.
TEST(CommandLine, AnAnswerThatStandardOutputCannotTakeIsStatus1) {
    for (const char* option : {"--version", "--help"}) {
        TempDir dir;
        const RunResult run =
            RunDovrin({.args = {option}, .directory = dir.path, .standardOutput = "/dev/full"});
        EXPECT_EQ(run.status, 1) << option;
        EXPECT_EQ(run.raw, "") << option;
        EXPECT_FALSE(Exists(dir.path + "/LASTTIME.TXT")) << option;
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

// A directory too long to hold with the file name is never cut short, even when it exists. The
// limit counts bytes of the path as built: a "\\" in it counts as the one byte it is, and a
// UTF-8 character as its two to four.
TEST(CommandLine, APathTooLongToHoldWritesNothing) {
    TempDir dir;
    const std::string name(67, 'd');
    ASSERT_EQ(mkdir((dir.path + "/" + name).c_str(), 0755), 0);
    ASSERT_EQ(mkdir((dir.path + "/" + name.substr(0, 66)).c_str(), 0755), 0);
    ExpectRun(dir.path, {{name}, 1, FailureRows(name + "/LASTTIME.TXT"), ""});
    ExpectRun(dir.path,
              {{name.substr(0, 66)}, 0, SuccessRows(), name.substr(0, 66) + "/LASTTIME.TXT"});

    // 66 and 67 bytes with a "\\" inside, into the same directory as "/" names it.
    const std::string inner(64, 'i');
    ASSERT_EQ(mkdir((dir.path + "/s").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((dir.path + "/s/" + inner).c_str(), 0755), 0);
    ASSERT_EQ(mkdir((dir.path + "/s/" + inner + "j").c_str(), 0755), 0);
    ExpectRun(dir.path, {{"s\\" + inner}, 0, SuccessRows(), "s/" + inner + "/LASTTIME.TXT"});
    ExpectRun(dir.path,
              {{"s\\" + inner + "j"}, 1, FailureRows("s/" + inner + "j/LASTTIME.TXT"), ""});

    // 22 euro signs are 66 bytes; 23 are 69, though only 23 characters.
    std::string euros;
    for (int i = 0; i < 23; ++i) {
        euros += "\xe2\x82\xac";
    }
    const std::string fits = euros.substr(0, 66);
    ASSERT_EQ(mkdir((dir.path + "/" + fits).c_str(), 0755), 0);
    ASSERT_EQ(mkdir((dir.path + "/" + euros).c_str(), 0755), 0);
    ExpectRun(dir.path, {{fits}, 0, SuccessRows(), fits + "/LASTTIME.TXT"});
    ExpectRun(dir.path, {{euros}, 1, FailureRows(euros + "/LASTTIME.TXT"), ""});
}

} // namespace
