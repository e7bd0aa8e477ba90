#include "run/command_line.h"

#include "console/console.h"
#include "expected.h"
#include "fake_host.h"
#include "run/messages.h"
#include "run/run.h"
#include "run/state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Decided {
    CommandAction action;
    std::string path; // path + pathEnd
};

Decided Decide(const std::vector<const char*>& pieces, bool split, bool longOptions) {
    const CommandOutcome outcome =
        DecideCommandLine({.pieces = pieces, .hostSplit = split, .longOptions = longOptions});
    return {outcome.action, std::string(outcome.path) + std::string(outcome.pathEnd)};
}

const std::string D66(66, 'd');
const std::string D67(67, 'd');
const std::string D66Slash = D66 + "\\";
const std::string D67Slash = D67 + "\\";
const std::string A200(200, 'a');
const std::string Blank66 = std::string(60, 'd') + " my di"; // 66 with a blank inside

constexpr CommandAction Write = CommandAction::UseTarget;
constexpr CommandAction Help = CommandAction::ShowHelp;
constexpr CommandAction TooLong = CommandAction::PathTooLong;
constexpr CommandAction Printed = CommandAction::PrintHelp;
constexpr CommandAction Version = CommandAction::PrintVersion;

struct Case {
    std::vector<const char*> tail;
    CommandAction action;
    std::string path;
};

void ExpectDecisions(const std::vector<Case>& cases, bool split, bool longOptions = false) {
    for (const Case& c : cases) {
        std::string shown = std::string(split ? "argv" : "line") + (longOptions ? " long" : "");
        for (const char* piece : c.tail) {
            shown += std::string(" [") + piece + "]";
        }
        const Decided decided = Decide(c.tail, split, longOptions);
        EXPECT_EQ(decided.action, c.action) << shown;
        if (c.action != Help) {
            EXPECT_EQ(decided.path, c.path) << shown;
        }
    }
}

// The rules that hold for both shapes of the tail.
const std::vector<Case> BothShapes = {
    {{}, Write, "LASTTIME.TXT"},
    {{""}, Write, "LASTTIME.TXT"},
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
    {{"\"My", "Files\""}, Write, "\"My\\LASTTIME.TXT"},
    {{"a\x7f"}, Write, "a\x7f\\LASTTIME.TXT"},
    // Capacity: 79 bytes with the file name.
    {{D66.c_str()}, Write, D66 + "\\LASTTIME.TXT"},
    {{D67.c_str()}, TooLong, D67 + "\\LASTTIME.TXT"},
    {{D66Slash.c_str()}, Write, D66Slash + "LASTTIME.TXT"},
    {{D67Slash.c_str()}, TooLong, D67Slash + "LASTTIME.TXT"},
    {{A200.c_str()}, TooLong, A200 + "\\LASTTIME.TXT"},
    {{"/H", A200.c_str()}, Help, ""},
    // What comes after the directory is never read, however long.
    {{"C:\\PL", A200.c_str()}, Write, "C:\\PL\\LASTTIME.TXT"},
};

TEST(DecideCommandLine, TheRulesLeftToRightInBothShapesOfTheTail) {
    ExpectDecisions(BothShapes, true);
    ExpectDecisions(BothShapes, false);
}

// Where the host takes long options (POSIX), --help and --version are answered on standard
// output, read in their turn like the other switches: the first argument that is not passed over
// decides. Every other long argument is still a directory, and "--" is a two-character switch,
// passed over. Elsewhere (DOS, Windows) both are directories too.
TEST(DecideCommandLine, LongOptionsOnlyWhereTheHostTakesThem) {
    const std::vector<Case> longOptions = {
        {{"--help"}, Printed, ""},
        {{"/X", "--help", "sub"}, Printed, ""},
        {{"--version"}, Version, ""},
        {{"/X", "--version"}, Version, ""},
        {{"", "-q", "--version"}, Version, ""},
        {{"--version", "sub"}, Version, ""},
        {{"--version", "/?"}, Version, ""},
        {{"/?", "--version"}, Help, ""},
        {{"--help", "--version"}, Printed, ""},
        {{"--version", "--help"}, Version, ""},
        {{"-h", "--help"}, Help, ""},
        {{"sub", "--version"}, Write, "sub\\LASTTIME.TXT"},
        {{"sub", "--help"}, Write, "sub\\LASTTIME.TXT"},
        {{"--quiet"}, Write, "--quiet\\LASTTIME.TXT"},
        {{"--quiet", "--version"}, Write, "--quiet\\LASTTIME.TXT"},
        {{"--", "sub"}, Write, "sub\\LASTTIME.TXT"},
        {{"--", "--version"}, Version, ""},
        // Exactly these words: no case folding, no abbreviation, no value.
        {{"--HELP"}, Write, "--HELP\\LASTTIME.TXT"},
        {{"--hel"}, Write, "--hel\\LASTTIME.TXT"},
        {{"--help=x"}, Write, "--help=x\\LASTTIME.TXT"},
        {{"--Version"}, Write, "--Version\\LASTTIME.TXT"},
        {{"--vers"}, Write, "--vers\\LASTTIME.TXT"},
        {{"--version=1"}, Write, "--version=1\\LASTTIME.TXT"},
        {{"--versions"}, Write, "--versions\\LASTTIME.TXT"},
        {{"-version"}, Write, "-version\\LASTTIME.TXT"},
        {{"/version"}, Write, "/version\\LASTTIME.TXT"},
        {{"--version\\"}, Write, "--version\\LASTTIME.TXT"},
    };
    ExpectDecisions(longOptions, true, true);
    ExpectDecisions({{{"--version "}, Write, "--version \\LASTTIME.TXT"}}, true, true);
    ExpectDecisions({{{" --version\t"}, Version, ""}}, false, true);
    ExpectDecisions({{{"/X --help sub"}, Printed, ""}}, false, true);
    for (const bool split : {true, false}) {
        ExpectDecisions(
            {
                {{"--help"}, Write, "--help\\LASTTIME.TXT"},
                {{"--version"}, Write, "--version\\LASTTIME.TXT"},
                {{"/X", "--version"}, Write, "--version\\LASTTIME.TXT"},
            },
            split, false);
    }
}

// POSIX: the shell has split and unquoted the line; each non-empty element is one argument as
// it stands, separators inside it included.
TEST(DecideCommandLine, EachElementTheShellSplitIsOneArgument) {
    ExpectDecisions(
        {
            {{"/tmp/my dir"}, Write, "/tmp/my dir\\LASTTIME.TXT"},
            {{"a\tb"}, Write, "a\tb\\LASTTIME.TXT"},
            {{"", "sub"}, Write, "sub\\LASTTIME.TXT"},
            {{"", "", "/?"}, Help, ""},
            {{" /?"}, Write, " /?\\LASTTIME.TXT"},
            {{"/? "}, Write, "/? \\LASTTIME.TXT"},
            {{"  "}, Write, "  \\LASTTIME.TXT"},
            {{"/X C:\\PL"}, Write, "/X C:\\PL\\LASTTIME.TXT"},
            {{"\x01/h"}, Write, "\x01/h\\LASTTIME.TXT"},
            {{"\"My Files\""}, Write, "\"My Files\"\\LASTTIME.TXT"},
            {{Blank66.c_str()}, Write, Blank66 + "\\LASTTIME.TXT"},
            {{(Blank66 + "r").c_str()}, TooLong, Blank66 + "r\\LASTTIME.TXT"},
        },
        true);
}

// DOS and Windows: one raw line, split at codes 0-32 with no quoting.
TEST(DecideCommandLine, ARawLineIsSplitAtCodes0To32) {
    ExpectDecisions(
        {
            {{"/tmp/my dir"}, Write, "/tmp/my\\LASTTIME.TXT"},
            {{"a\tb"}, Write, "a\\LASTTIME.TXT"},
            {{" /?"}, Help, ""},
            {{"  \t "}, Write, "LASTTIME.TXT"},
            {{"  /X\t C:\\PL  "}, Write, "C:\\PL\\LASTTIME.TXT"},
            {{"\x01/h\x1f"}, Help, ""},
            {{"\"My Files\""}, Write, "\"My\\LASTTIME.TXT"},
            {{(Blank66 + "r").c_str()}, Write, std::string(60, 'd') + "\\LASTTIME.TXT"},
        },
        false);
}

// DOS passes at most 126 characters: where the host may have cut the tail, the argument that
// runs to its very end may be only the start of the one typed, and blanks or switches at the
// end may hide a directory that followed them. Only a help switch or a directory with a
// separator after it decides; anything else is a directory that cannot be written to.
TEST(DecideCommandLine, AnArgumentAtTheEndOfACutTailIsNotTrusted) {
    constexpr CommandAction Cut = CommandAction::PathMayBeCut;
    // 41 " /X" and three blanks: 126 characters.
    std::string fullOfSwitches;
    for (int i = 0; i < 41; ++i) {
        fullOfSwitches += " /X";
    }
    fullOfSwitches += "   ";
    struct CutCase {
        std::vector<const char*> tail;
        bool split;
        CommandAction action;
        std::string path;
        bool longOptions = false;
    };
    const CutCase cases[] = {
        {{"C:\\PL"}, false, Cut, "C:\\PL\\LASTTIME.TXT"},
        {{"C:\\PL\\"}, false, Cut, "C:\\PL\\LASTTIME.TXT"},
        {{" /X C:\\PL"}, false, Cut, "C:\\PL\\LASTTIME.TXT"},
        {{"C:\\PL "}, false, Write, "C:\\PL\\LASTTIME.TXT"},
        {{"C:\\PL\x01"}, false, Write, "C:\\PL\\LASTTIME.TXT"},
        {{"C:\\PL D:\\X"}, false, Write, "C:\\PL\\LASTTIME.TXT"},
        {{"/X /Y"}, false, Cut, "/Y\\LASTTIME.TXT"}, // "/Y" may have been "/Yard"
        {{"/X /Y "}, false, Cut, "LASTTIME.TXT"},    // what followed may have been a directory
        {{"/X /H"}, false, Help, ""},
        {{"/X /H "}, false, Help, ""},
        {{"   "}, false, Cut, "LASTTIME.TXT"},
        {{}, false, Cut, "LASTTIME.TXT"},
        // As DOSBox cuts 41 " /X", two blanks and " C:\D" to 126 characters.
        {{fullOfSwitches.c_str()}, false, Cut, "LASTTIME.TXT"},
        {{D67.c_str()}, false, TooLong, D67 + "\\LASTTIME.TXT"},
        // Only the end of the last piece is the end of the tail.
        {{"C:\\PL", ""}, false, Write, "C:\\PL\\LASTTIME.TXT"},
        {{"/X", "C:\\PL"}, false, Cut, "C:\\PL\\LASTTIME.TXT"},
        {{"C:\\PL", "D:\\X"}, true, Write, "C:\\PL\\LASTTIME.TXT"},
        {{"/X", "C:\\PL"}, true, Cut, "C:\\PL\\LASTTIME.TXT"},
        {{"/X", "/Y"}, true, Cut, "/Y\\LASTTIME.TXT"},
        {{"C:\\PL", ""}, true, Write, "C:\\PL\\LASTTIME.TXT"},
        {{"/X", ""}, true, Cut, "LASTTIME.TXT"},
        // A cut --version or --help may have been a longer directory name: status 0 would say
        // a record was written. A cut help switch is still help, whose status 2 writes nothing.
        {{"--version"}, true, Cut, "--version\\LASTTIME.TXT", true},
        {{"/X --version"}, false, Cut, "--version\\LASTTIME.TXT", true},
        {{"--version", ""}, true, Version, "", true},
        {{"--version "}, false, Version, "", true},
        {{"--help"}, true, Cut, "--help\\LASTTIME.TXT", true},
        {{"/X --help"}, false, Cut, "--help\\LASTTIME.TXT", true},
        {{"--help", ""}, true, Printed, "", true},
        {{"--help "}, false, Printed, "", true},
        {{"/X -?"}, false, Help, "", true},
    };
    for (const CutCase& c : cases) {
        std::string shown = std::string(c.split ? "argv" : "line") + (c.longOptions ? " long" : "");
        for (const char* piece : c.tail) {
            shown += std::string(" [") + piece + "]";
        }
        const CommandOutcome outcome = DecideCommandLine({c.tail, c.split, true, c.longOptions});
        EXPECT_EQ(outcome.action, c.action) << shown;
        if (c.action != Help) {
            EXPECT_EQ(std::string(outcome.path) + std::string(outcome.pathEnd), c.path) << shown;
        }
    }
}

TEST(ReadCommandLine, SetsTargetPathOrEndsTheRun) {
    struct Case {
        std::vector<const char*> tail;
        int status;             // -1: returned
        std::string targetPath; // "(before)": an ending leaves it as it was
        bool mayBeCut = false;
        bool split = true;
    };
    const Case cases[] = {
        {{}, -1, "LASTTIME.TXT"},
        {{"C:\\PL"}, -1, "C:\\PL\\LASTTIME.TXT"},
        {{"my dir"}, -1, "my dir\\LASTTIME.TXT"},
        {{"-?"}, 2, "(before)"},
        {{D67.c_str()}, 1, "(before)"},
        // A raw line that DOS may have cut.
        {{"C:\\PL"}, 1, "(before)", true, false},
        {{"C:\\PL "}, -1, "C:\\PL\\LASTTIME.TXT", true, false},
        {{"/X  "}, 1, "(before)", true, false},
    };
    for (const Case& c : cases) {
        ResetFake();
        Fake().tail = c.tail;
        Fake().tailHostSplit = c.split;
        Fake().tailMayBeCut = c.mayBeCut;
        TargetPath.length = 0;
        Append(TargetPath, "(before)");
        EXPECT_EQ(RunToEnd([] { ReadCommandLine(DecideCommandLine(HostCommandTail())); }),
                  c.status);
        EXPECT_EQ(TargetPath.View(), c.targetPath);
        EXPECT_TRUE(FileCalls().empty()) << "the command line creates nothing";
        EXPECT_NE(Fake().screen.find(ProgramName()), std::string::npos) << "the banner first";
    }
}

TEST(ShowHelp, AnEmptyLineThenTheHelpInWhiteAndStatus2) {
    ResetFake();
    Fake().console.kind = HostConsoleKind::Console;
    Fake().console.cellAttribute = 0x17;
    ConsoleStart();
    SavedAttribute = CurrentAttribute;
    SetColor(13);
    EXPECT_EQ(RunToEnd([] { ShowHelp(); }), 2);
    const std::vector<std::string> help = HelpLines();
    // {XX} marks each attribute the console is given: the blue background kept throughout.
    std::string expected = "{1D}" + help[0] + "\r\n{1F}";
    for (std::size_t i = 1; i < help.size(); ++i) {
        expected += help[i] + "\r\n";
    }
    EXPECT_EQ(Fake().screen, expected + "{17}");
    // White over the saved background; the saved attribute is not put back on this ending.
    EXPECT_EQ(CurrentAttribute, 0x1F);
}

} // namespace
