#include "run/messages.h"
#include "run/run.h"
#include "run/state.h"

#include "console/console.h"
#include "expected.h"
#include "fake_host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string Terminal = "\r\n";

// The banner in its colours, on a terminal that started in light grey on black.
std::string ColourBanner() {
    return "\x1b[96m" + ProgramName() + "\x1b[93m" + MakerNotice() + Terminal + "\x1b[95m" +
           Purpose() + Terminal;
}

std::string HelpScreen(const std::string& lineEnd) {
    const std::vector<std::string> help = HelpLines();
    std::string screen = help[0] + lineEnd + (lineEnd == Terminal ? "\x1b[1;39m" : "");
    for (std::size_t i = 1; i < help.size(); ++i) {
        screen += help[i] + lineEnd;
    }
    return screen;
}

const std::string D67(67, 'd');
const std::vector<std::string> Written = {"tail",     "console", "clock", "create LASTTIME.TXT",
                                          "write 64", "cut 64",  "close", "console"};

// The whole run, from the console's start to its status: what the terminal and a log show, and
// what was done to the file, in order with the console's writes.
TEST(RunSequence, EachEndingItsScreenStatusAndSteps) {
    const std::string failure = FailureLine("LASTTIME.TXT");
    const std::string tooLong = FailureLine(D67 + "\\LASTTIME.TXT");
    // The failure line blinking in light red, then the bell and an empty line in the saved colours.
    const auto failedWith = [](const std::string& line) {
        return "\x1b[91;5m" + line + Terminal + "\a\x1b[39;25m" + Terminal;
    };
    const std::string failed = failedWith(failure);
    const std::string logBanner = BannerLines()[0] + "\n" + BannerLines()[1] + "\n";
    struct Case {
        const char* name;
        bool isTerminal;
        std::vector<const char*> tail;
        FileFault fault;
        bool clockFails;
        int status;
        std::string afterBanner;
        std::vector<std::string> calls;
    };
    const std::vector<std::string> opened = {"tail",     "console", "clock",  "create LASTTIME.TXT",
                                             "write 64", "close",   "console"};
    const Case cases[] = {
        {"success",
         true,
         {},
         FileFault::None,
         false,
         0,
         "\x1b[92m" + SuccessLine() + Terminal + "\x1b[0m",
         Written},
        {"create fails",
         true,
         {},
         FileFault::Create,
         false,
         1,
         failed,
         {"tail", "console", "clock", "create LASTTIME.TXT", "console"}},
        {"write fails", true, {}, FileFault::Write, false, 1, failed, opened},
        {"short write", true, {}, FileFault::ShortWrite, false, 1, failed, opened},
        {"cut fails", true, {}, FileFault::Cut, false, 1, failed, Written},
        {"close fails", true, {}, FileFault::Close, false, 1, failed, Written},
        {"the clock cannot be shown",
         true,
         {},
         FileFault::None,
         true,
         1,
         failed,
         {"tail", "console", "clock", "console"}},
        {"help",
         true,
         {"/?"},
         FileFault::None,
         false,
         2,
         HelpScreen(Terminal) + "\x1b[0m",
         {"tail", "console", "console"}},
        {"a path too long",
         true,
         {D67.c_str()},
         FileFault::None,
         false,
         1,
         failedWith(tooLong),
         {"tail", "console", "console"}},
        // A log: LF line ends and no bell, the empty line after a failure kept.
        {"success in a log", false, {}, FileFault::None, false, 0, SuccessLine() + "\n", Written},
        {"failure in a log", false, {}, FileFault::Write, false, 1, failure + "\n\n", opened},
        {"help in a log",
         false,
         {"-h"},
         FileFault::None,
         false,
         2,
         HelpScreen("\n"),
         {"tail", "console", "console"}},
    };
    for (const Case& c : cases) {
        ResetFake();
        Fake().console.kind = c.isTerminal ? HostConsoleKind::Terminal : HostConsoleKind::Log;
        Fake().tail = c.tail;
        Fake().fault = c.fault;
        Fake().clockFails = c.clockFails;
        EXPECT_EQ(RunToEnd([] { RunSequence(); }), c.status) << c.name;
        const std::string banner = c.isTerminal ? ColourBanner() : logBanner;
        EXPECT_EQ(Fake().screen, banner + c.afterBanner) << c.name;
        EXPECT_EQ(Fake().calls, c.calls) << c.name;
        // The banner goes out on its own, before the command line is acted on.
        ASSERT_FALSE(Fake().consoleWrites.empty()) << c.name;
        EXPECT_EQ(Fake().consoleWrites[0], banner) << c.name;
        if (c.status == 0) {
            EXPECT_EQ(Fake().file.size(), 64u) << c.name;
        }
    }
}

// On a console that is given attributes (the PC screen, a Windows console), what each ending
// asks the host to show after the banner: the failure's last line end in the colours saved
// before the banner, and the attribute of the start, blink cleared, set again at the end. The
// model's own attribute ends as each ending's rule says: the saved one, or white after help.
TEST(RunSequence, EachEndingLeavesAConsoleInTheAttributeItStartedIn) {
    const std::string banner =
        "{1B}" + ProgramName() + "{1E}" + MakerNotice() + Terminal + "{1D}" + Purpose() + Terminal;
    std::string help = Terminal + "{1F}"; // white over the saved background
    for (std::size_t i = 1; i < HelpLines().size(); ++i) {
        help += HelpLines()[i] + Terminal;
    }
    struct Case {
        const char* name;
        std::vector<const char*> tail;
        FileFault fault;
        int status;
        std::string afterBanner;
        TextAttribute current;
    };
    const Case cases[] = {
        {"success", {}, FileFault::None, 0, "{1A}" + SuccessLine() + Terminal + "{1E}", 0x1E},
        {"failure",
         {},
         FileFault::Write,
         1,
         "{9C}" + FailureLine("LASTTIME.TXT") + Terminal + "\a{1E}" + Terminal,
         0x1E},
        {"help", {"/?"}, FileFault::None, 2, help + "{1E}", 0x1F},
    };
    for (const Case& c : cases) {
        ResetFake();
        Fake().console.cellAttribute = 0x9E; // blinking yellow on blue under the cursor
        Fake().console.kind = HostConsoleKind::Console;
        Fake().tail = c.tail;
        Fake().fault = c.fault;
        EXPECT_EQ(RunToEnd([] { RunSequence(); }), c.status) << c.name;
        EXPECT_EQ(Fake().screen, banner + c.afterBanner) << c.name;
        EXPECT_EQ(CurrentAttribute, c.current) << c.name;
    }
}

// Where the host takes long options, --help and --version are answered before anything else:
// the help text or the version line on standard output, no banner, no clock, no file, and
// status 0; status 1 when standard output cannot take it. Where it does not, each is a
// directory like any other.
TEST(RunSequence, TheLongOptionsGoToStandardOutputAloneBeforeTheConsoleStarts) {
    struct Case {
        std::vector<const char*> tail;
        bool longOptions;
        bool outputFails;
        int status;
        std::string output;
        std::vector<std::string> calls;
    };
    const std::vector<std::string> answered = {"tail", "output"};
    const Case cases[] = {
        {{"--version"}, true, false, 0, VersionLine(), answered},
        {{"/X", "--version", "sub"}, true, false, 0, VersionLine(), answered},
        {{"--version"}, true, true, 1, "", answered},
        {{"--help"}, true, false, 0, HelpText(), answered},
        {{"-q", "--help", "/?"}, true, false, 0, HelpText(), answered},
        {{"--help"}, true, true, 1, "", answered},
        {{"--help"},
         false,
         false,
         0,
         "",
         {"tail", "console", "clock", "create --help\\LASTTIME.TXT", "write 64", "cut 64", "close",
          "console"}},
        {{"sub", "--version"},
         true,
         false,
         0,
         "",
         {"tail", "console", "clock", "create sub\\LASTTIME.TXT", "write 64", "cut 64", "close",
          "console"}},
        {{"--version"},
         false,
         false,
         0,
         "",
         {"tail", "console", "clock", "create --version\\LASTTIME.TXT", "write 64", "cut 64",
          "close", "console"}},
    };
    for (const Case& c : cases) {
        const std::string shown = std::string(c.tail.back()) + (c.longOptions ? " long" : "") +
                                  (c.outputFails ? " output fails" : "");
        ResetFake();
        Fake().tail = c.tail;
        Fake().tailLongOptions = c.longOptions;
        Fake().outputFails = c.outputFails;
        EXPECT_EQ(RunToEnd([] { RunSequence(); }), c.status) << shown;
        EXPECT_EQ(Fake().output, c.output) << shown;
        EXPECT_EQ(Fake().calls, c.calls) << shown;
        if (c.calls == answered) {
            EXPECT_EQ(Fake().screen, "") << shown << ": no banner, nothing on the console";
        }
    }
}

// The failure message names the file the host tried: each "\" of the path as built shows as
// the host's separator. The path keeps its length, so the 79-byte rule is on the path as built.
TEST(ShowFailure, NamesThePathAsTheHostOpensIt) {
    struct Case {
        char separator;
        std::string path;
        std::string pathEnd;
        std::string shown;
    };
    const std::string d70(70, 'd');
    const Case cases[] = {
        {'/', "mail/hub\\LASTTIME.TXT", "", "mail/hub/LASTTIME.TXT"},
        {'/', "LASTTIME.TXT", "", "LASTTIME.TXT"},
        {'/', "\\LASTTIME.TXT", "", "/LASTTIME.TXT"},
        {'/', "a\\b\\\\c\\LASTTIME.TXT", "", "a/b//c/LASTTIME.TXT"},
        {'/', "a\x01\\\x7f", "\\LASTTIME.TXT", "a?/?/LASTTIME.TXT"},
        // Too long to be built: shown whole, in its two parts.
        {'/', d70 + "\\x", "\\LASTTIME.TXT", d70 + "/x/LASTTIME.TXT"},
        {'\\', "C:\\PL\\LASTTIME.TXT", "", "C:\\PL\\LASTTIME.TXT"},
        {'\\', d70 + "\\x", "\\LASTTIME.TXT", d70 + "\\x\\LASTTIME.TXT"},
    };
    for (const Case& c : cases) {
        ResetFake();
        Fake().pathSeparator = c.separator;
        Fake().console.kind = HostConsoleKind::Log; // plain text
        ConsoleStart();
        EXPECT_EQ(RunToEnd([&] { ReportWriteFailure(c.path, c.pathEnd); }), 1) << c.shown;
        EXPECT_EQ(Fake().screen, FailureLine(c.shown) + "\n\n") << c.shown;
    }
}

// On POSIX the whole run hands the host the path as built and names the file the host opens.
TEST(RunSequence, AFailureOnPosixNamesTheFileTried) {
    ResetFake();
    Fake().pathSeparator = '/';
    Fake().tailLongOptions = true;
    Fake().console.kind = HostConsoleKind::Log;
    Fake().tail = {"mail/hub"};
    Fake().fault = FileFault::Create;
    EXPECT_EQ(RunToEnd([] { RunSequence(); }), 1);
    EXPECT_EQ(FileCalls(), (std::vector<std::string>{"clock", "create mail/hub\\LASTTIME.TXT"}));
    const std::vector<std::string> banner = BannerLines();
    EXPECT_EQ(Fake().screen,
              banner[0] + "\n" + banner[1] + "\n" + FailureLine("mail/hub/LASTTIME.TXT") + "\n\n");
}

} // namespace
