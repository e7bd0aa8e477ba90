// Runs ended by a signal while they wait after the banner: the time zone file is a FIFO that
// nobody writes, so reading the clock waits on it. Each signal that ends a run from a terminal
// leaves the terminal in its own colours, ends the run as that signal, and leaves the record.
#include "expected.h"
#include "harness.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include <sys/stat.h>

namespace {

// A directory with an older record, where a run waits after its banner: the time zone it is
// given is a FIFO that nobody writes. The record's path, or empty when the FIFO cannot be made.
std::string PrepareStall(const TempDir& dir, RunOptions& options) {
    const std::string zone = dir.path + "/zone";
    if (mkfifo(zone.c_str(), 0600) != 0) {
        return {};
    }
    const std::string record = dir.path + "/LASTTIME.TXT";
    WriteFile(record, Record1992());
    options.directory = dir.path;
    options.env.push_back("TZ=:" + zone);
    return record;
}

TEST(Interrupt, TheSignalEndsTheRunAndOnlyAColourTerminalGetsItsColoursBack) {
    struct Case {
        const char* destination;
        std::vector<std::string> env;
        ErrorTo standardError;
        std::string afterBanner; // what the run sent after the banner's last line
    };
    const std::string lastLine = BannerLines().back();
    const Case cases[] = {
        {"a colour terminal", {}, ErrorTo::Terminal, lastLine + "\r\n\x1b[0m"},
        {"a terminal without colours", {"NO_COLOR=1"}, ErrorTo::Terminal, lastLine + "\r\n"},
        {"a log", {}, ErrorTo::File, lastLine + "\n"},
    };
    for (const Case& c : cases) {
        for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
            const std::string shown =
                std::string(c.destination) + ", signal " + std::to_string(signal);
            TempDir dir;
            RunOptions options{
                .env = c.env, .standardError = c.standardError, .signalAfterBanner = signal};
            const std::string record = PrepareStall(dir, options);
            ASSERT_FALSE(record.empty()) << shown;
            RunResult run = RunDovrin(options);

            EXPECT_EQ(run.signal, signal) << shown << ", status " << run.status;
            EXPECT_EQ(ReadFile(record), Record1992()) << shown;
            const std::string& sent =
                c.standardError == ErrorTo::File ? run.standardError : run.raw;
            ASSERT_GE(sent.size(), c.afterBanner.size()) << shown;
            EXPECT_EQ(sent.substr(sent.size() - c.afterBanner.size()), c.afterBanner) << shown;
            if (c.standardError == ErrorTo::File) {
                EXPECT_EQ(run.standardError, LogText(BannerLines())) << shown;
                continue;
            }
            // What the shell writes next is in the terminal's own colours, not the banner's.
            run.raw += "$ ";
            ReadScreen(run);
            for (int row = 0; row < 2; ++row) {
                EXPECT_EQ(run.Row(row), BannerLines()[row]) << shown;
            }
            const Cell& prompt = run.At(2, 0);
            EXPECT_EQ(prompt.text, "$") << shown;
            EXPECT_EQ(prompt.foreground, -1) << shown;
            EXPECT_EQ(prompt.background, -1) << shown;
            EXPECT_FALSE(prompt.bold) << shown;
            EXPECT_FALSE(prompt.blink) << shown;
        }
    }
}

// A terminal held by Ctrl-S takes no output, so the colour reset cannot go out: the run still
// ends, by the alarm it set before it tried, and leaves the record.
TEST(Interrupt, ATerminalThatTakesNoOutputDoesNotKeepTheRunAlive) {
    TempDir dir;
    RunOptions options{.signalAfterBanner = SIGTERM, .holdOutput = true};
    const std::string record = PrepareStall(dir, options);
    ASSERT_FALSE(record.empty());
    const RunResult run = RunDovrin(options);
    EXPECT_EQ(run.signal, SIGALRM) << "status " << run.status;
    EXPECT_EQ(ReadFile(record), Record1992());
}

} // namespace
