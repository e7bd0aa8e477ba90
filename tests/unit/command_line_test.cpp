#include "run/command_line.h"

#include "console/console.h"
#include "fake_host.h"
#include "run/run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Decided {
    CommandAction action;
    std::string path; // path + pathEnd
};

Decided Decide(const std::vector<const char*>& tail) {
    const CommandOutcome outcome = DecideCommandLine({tail, false});
    return {outcome.action, std::string(outcome.path) + std::string(outcome.pathEnd)};
}

const std::string D66(66, 'd');
const std::string D67(67, 'd');
const std::string D66Slash = D66 + "\\";
const std::string D67Slash = D67 + "\\";
const std::string A200(200, 'a');

constexpr CommandAction Write = CommandAction::UseTarget;
constexpr CommandAction Help = CommandAction::ShowHelp;
constexpr CommandAction TooLong = CommandAction::PathTooLong;

TEST(DecideCommandLine, FollowsTheRulesLeftToRight) {
    struct Case {
        std::vector<const char*> tail;
        CommandAction action;
        std::string path;
    };
    const Case cases[] = {
        {{}, Write, "LASTTIME.TXT"},
        {{""}, Write, "LASTTIME.TXT"},
        {{"  \t "}, Write, "LASTTIME.TXT"},
        {{"C:\\PL"}, Write, "C:\\PL\\LASTTIME.TXT"},
        {{"C:\\PL\\"}, Write, "C:\\PL\\LASTTIME.TXT"},
        {{"C:"}, Write, "C:\\LASTTIME.TXT"},
        {{"\\"}, Write, "\\LASTTIME.TXT"},
        {{"/srv/bbs"}, Write, "/srv/bbs\\LASTTIME.TXT"},
        {{"C:/PL/"}, Write, "C:/PL/\\LASTTIME.TXT"},
        {{"/h"}, Help, ""},
        {{"/H"}, Help, ""},
        {{"-h"}, Help, ""},
        {{"-H"}, Help, ""},
        {{"/?"}, Help, ""},
        {{"-?"}, Help, ""},
        {{"/X"}, Write, "LASTTIME.TXT"},
        {{"/X", "C:\\PL"}, Write, "C:\\PL\\LASTTIME.TXT"},
        {{"/X", "-y", "/H"}, Help, ""},
        {{"C:\\PL", "/?"}, Write, "C:\\PL\\LASTTIME.TXT"},
        {{"/HELP"}, Write, "/HELP\\LASTTIME.TXT"},
        {{"/h?"}, Write, "/h?\\LASTTIME.TXT"},
        {{"-hh"}, Write, "-hh\\LASTTIME.TXT"},
        {{"--help"}, Write, "--help\\LASTTIME.TXT"},
        {{"/"}, Write, "/\\LASTTIME.TXT"},
        {{"-"}, Write, "-\\LASTTIME.TXT"},
        {{"C:\\A", "C:\\B"}, Write, "C:\\A\\LASTTIME.TXT"},
        // Only a-z fold: a switch letter beyond ASCII is passed over.
        {{"/\xe8"}, Write, "LASTTIME.TXT"},
        {{"\\h"}, Write, "\\h\\LASTTIME.TXT"},
        // Codes 0-32 separate, also inside one piece; there is no quoting.
        {{"  /X\t C:\\PL  "}, Write, "C:\\PL\\LASTTIME.TXT"},
        {{"\x01/h\x1f"}, Help, ""},
        {{"\"My", "Files\""}, Write, "\"My\\LASTTIME.TXT"},
        {{"a\x7f"}, Write, "a\x7f\\LASTTIME.TXT"},
        // Capacity: 79 characters with the file name.
        {{D66.c_str()}, Write, D66 + "\\LASTTIME.TXT"},
        {{D67.c_str()}, TooLong, D67 + "\\LASTTIME.TXT"},
        {{D66Slash.c_str()}, Write, D66Slash + "LASTTIME.TXT"},
        {{D67Slash.c_str()}, TooLong, D67Slash + "LASTTIME.TXT"},
        {{A200.c_str()}, TooLong, A200 + "\\LASTTIME.TXT"},
        {{"/H", A200.c_str()}, Help, ""},
        // What comes after the directory is never read, however long.
        {{"C:\\PL", A200.c_str()}, Write, "C:\\PL\\LASTTIME.TXT"},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const char* piece : c.tail) {
            shown += std::string("[") + piece + "]";
        }
        const Decided decided = Decide(c.tail);
        EXPECT_EQ(decided.action, c.action) << shown;
        if (c.action != Help) {
            EXPECT_EQ(decided.path, c.path) << shown;
        }
    }
}

TEST(ReadCommandLine, SetsTargetPathOrEndsTheRun) {
    struct Case {
        std::vector<const char*> tail;
        int status; // -1: returned
        std::string targetPath;
    };
    const Case cases[] = {
        {{}, -1, "LASTTIME.TXT"},
        {{"C:\\PL"}, -1, "C:\\PL\\LASTTIME.TXT"},
        {{"-?"}, 2, "LASTTIME.TXT"},
        {{D67.c_str()}, 1, "LASTTIME.TXT"},
    };
    for (const Case& c : cases) {
        ResetFake();
        Fake().tail = c.tail;
        ConsoleStart();
        TargetPath.length = 0;
        EXPECT_EQ(RunToEnd([] { ReadCommandLine(); }), c.status);
        EXPECT_EQ(TargetPath.View(), c.targetPath);
        EXPECT_TRUE(Fake().calls.empty()) << "the command line creates nothing";
    }
}

TEST(ReadCommandLine, APathTooLongIsReportedAsBuiltAndNothingIsCreated) {
    ResetFake();
    Fake().tail = {D67.c_str()};
    Fake().console.isTerminal = false;
    ConsoleStart();
    EXPECT_EQ(RunToEnd([] { ReadCommandLine(); }), 1);
    EXPECT_EQ(Fake().screen, "Unable to write " + D67 + "\\LASTTIME.TXT!\r\n\a\r\n");
    EXPECT_TRUE(Fake().calls.empty());
}

TEST(ShowHelp, AnEmptyLineThenTheHelpInWhiteAndStatus2) {
    ResetFake();
    Fake().console.cellAttribute = 0x17;
    ConsoleStart();
    SavedAttribute = CurrentAttribute;
    SetColor(13);
    EXPECT_EQ(RunToEnd([] { ShowHelp(); }), 2);
    EXPECT_EQ(Fake().screen, "\x1b[95m\r\n\x1b[1;39m"
                             "When run with no parameters, Dovrin will create a file called\r\n"
                             "LASTTIME.TXT in the current directory which will contain the\r\n"
                             "same information as PostLink's LASTTIME.TXT.  You can also\r\n"
                             "give a directory name on the command line specifying where to\r\n"
                             "create the LASTTIME.TXT file.\r\n"
                             "\r\n"
                             "/H or /? will display this help text.\r\n"
                             "\x1b[0m");
    // White over the saved background; the saved attribute is not put back on this ending.
    EXPECT_EQ(CurrentAttribute, 0x1F);
}

} // namespace
