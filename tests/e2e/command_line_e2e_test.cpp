#include "harness.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

namespace {

const char* const HelpLines[] = {
    "When run with no parameters, Dovrin will create a file called",
    "LASTTIME.TXT in the current directory which will contain the",
    "same information as PostLink's LASTTIME.TXT.  You can also",
    "give a directory name on the command line specifying where to",
    "create the LASTTIME.TXT file.",
    "",
    "/H or /? will display this help text.",
};

TEST(CommandLine, EachHelpSwitchShowsTheHelpInWhiteAndWritesNothing) {
    for (const char* help : {"/h", "/H", "-h", "-H", "/?", "-?"}) {
        TempDir dir;
        const RunResult run = RunDovrin({.args = {help}, .directory = dir.path});
        EXPECT_EQ(run.status, 2) << help;
        EXPECT_EQ(run.Row(1), "Creates a clone of PostLink's LASTTIME.TXT file.") << help;
        EXPECT_EQ(run.Row(2), "") << help;
        for (int i = 0; i < 7; ++i) {
            EXPECT_EQ(run.Row(3 + i), HelpLines[i]) << help;
            for (int column = 0; column < static_cast<int>(std::string(HelpLines[i]).size());
                 ++column) {
                const Cell& cell = run.At(3 + i, column);
                EXPECT_TRUE(cell.bold && cell.foreground == -1 && !cell.blink)
                    << help << " row " << 3 + i << " column " << column;
            }
        }
        EXPECT_EQ(run.Row(10), "");
        EXPECT_FALSE(Exists(dir.path + "/LASTTIME.TXT")) << help;
        EXPECT_EQ(run.raw.substr(run.raw.size() - 4), "\x1b[0m") << help;
        EXPECT_EQ(run.standardOutput, "");
    }
}

TEST(CommandLine, TheFirstArgumentThatIsNoSwitchNamesTheDirectory) {
    struct Case {
        std::vector<std::string> args;
        const char* written; // relative to the working directory
    };
    const Case cases[] = {
        {{"sub"}, "sub/LASTTIME.TXT"},
        {{"sub\\"}, "sub/LASTTIME.TXT"},
        {{"sub\\deeper"}, "sub/deeper/LASTTIME.TXT"},
        {{"/X", "sub"}, "sub/LASTTIME.TXT"},
        {{"-q", "/X"}, "LASTTIME.TXT"},
        {{"sub", "/?"}, "sub/LASTTIME.TXT"},
        {{"sub", "other"}, "sub/LASTTIME.TXT"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        ASSERT_EQ(mkdir((dir.path + "/sub").c_str(), 0755), 0);
        ASSERT_EQ(mkdir((dir.path + "/sub/deeper").c_str(), 0755), 0);
        ASSERT_EQ(mkdir((dir.path + "/other").c_str(), 0755), 0);
        const RunResult run = RunDovrin({.args = c.args, .directory = dir.path});
        EXPECT_EQ(run.status, 0) << c.args[0];
        EXPECT_EQ(run.Row(2), "Successful!") << c.args[0];
        EXPECT_EQ(ReadFile(dir.path + "/" + c.written).size(), 64u) << c.written;
        for (const char* other : {"LASTTIME.TXT", "sub/LASTTIME.TXT", "sub/deeper/LASTTIME.TXT",
                                  "other/LASTTIME.TXT"}) {
            EXPECT_EQ(Exists(dir.path + "/" + other), std::string(other) == c.written) << other;
        }
    }
}

TEST(CommandLine, AnAbsoluteDirectory) {
    TempDir dir;
    TempDir elsewhere;
    const RunResult run = RunDovrin({.args = {dir.path}, .directory = elsewhere.path});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(ReadFile(dir.path + "/LASTTIME.TXT").size(), 64u);
    EXPECT_FALSE(Exists(elsewhere.path + "/LASTTIME.TXT"));
}

TEST(CommandLine, AMissingDirectoryIsNamedAsTyped) {
    TempDir dir;
    const RunResult run = RunDovrin({.args = {"no/such"}, .directory = dir.path});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.Row(2), "Unable to write no/such\\LASTTIME.TXT!");
    EXPECT_EQ(run.bells, 1);
    EXPECT_FALSE(Exists(dir.path + "/no"));
}

// A directory too long to hold with the file name is never cut short, even when it exists.
TEST(CommandLine, APathTooLongToHoldWritesNothing) {
    TempDir dir;
    const std::string name(67, 'd');
    ASSERT_EQ(mkdir((dir.path + "/" + name).c_str(), 0755), 0);
    ASSERT_EQ(mkdir((dir.path + "/" + name.substr(0, 66)).c_str(), 0755), 0);
    const RunResult run = RunDovrin({.args = {name}, .directory = dir.path});
    EXPECT_EQ(run.status, 1);
    const std::string message = "Unable to write " + name + "\\LASTTIME.TXT!";
    EXPECT_EQ(run.Row(2) + run.Row(3), message);
    EXPECT_EQ(run.bells, 1);
    EXPECT_FALSE(Exists(dir.path + "/" + name + "/LASTTIME.TXT"));
    EXPECT_FALSE(Exists(dir.path + "/" + name.substr(0, 66) + "/LASTTIME.TXT"));
    EXPECT_FALSE(Exists(dir.path + "/LASTTIME.TXT"));

    const RunResult fits = RunDovrin({.args = {name.substr(0, 66)}, .directory = dir.path});
    EXPECT_EQ(fits.status, 0);
    EXPECT_TRUE(Exists(dir.path + "/" + name.substr(0, 66) + "/LASTTIME.TXT"));
}

} // namespace
