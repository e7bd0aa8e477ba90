// Runs interrupted while they wait after the banner: the time zone file is a FIFO that nobody
// writes, so reading the clock waits on it. Each signal that ends a run from a terminal leaves
// the terminal in its own colours, ends the run as that signal, and leaves the record; a run
// stopped by Ctrl-Z gives the shell its colours and takes its own back when it goes on.
#include "expected.h"
#include "harness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// Root passes every permission check: as root, a run as nobody stands for one whose terminal
// belongs to another user (after su), which it cannot open again by its name.
constexpr int Nobody = 65534;
const bool CanRunAsAnother = geteuid() == 0;

// A directory with an older record, where a run waits after its banner: the time zone it is
// given is a FIFO that nobody writes. The record's path, or empty when the FIFO cannot be made.
// Another user can reach the FIFO and run the program from the directory.
std::string PrepareStall(const TempDir& dir, RunOptions& options) {
    const std::string zone = dir.path + "/zone";
    if (chmod(dir.path.c_str(), 0755) != 0 || mkfifo(zone.c_str(), 0644) != 0) {
        return {};
    }
    const std::string record = dir.path + "/LASTTIME.TXT";
    WriteFile(record, Record1992());
    options.directory = dir.path;
    options.env.push_back("TZ=:" + zone);
    return record;
}

// Runs the program as `uid`, from a copy in `dir` that this user can reach.
void RunAs(int uid, const TempDir& dir, RunOptions& options) {
    if (uid < 0) {
        return;
    }
    options.uid = uid;
    options.program = dir.path + "/dovrin";
    std::filesystem::copy_file(DOVRIN_BINARY, options.program);
    chmod(options.program.c_str(), 0755);
}

// Lets a stalled run go on: the zone it waits for arrives through its FIFO. A run that has just
// gone on may take a moment to open it again.
bool FeedZone(const TempDir& dir) {
    const std::string zone = ReadFile("/usr/share/zoneinfo/Europe/Berlin");
    int fifo = -1;
    for (int tries = 0; fifo < 0 && tries < 10000; ++tries) {
        fifo = open((dir.path + "/zone").c_str(), O_WRONLY | O_NONBLOCK);
        if (fifo < 0) {
            usleep(1000); // nobody is reading it yet (ENXIO)
        }
    }
    if (fifo < 0) {
        return false; // the run is not waiting there
    }
    const bool fed =
        !zone.empty() && write(fifo, zone.data(), zone.size()) == static_cast<ssize_t>(zone.size());
    close(fifo);
    return fed;
}

// What the shell writes next is in the terminal's own colours, not the banner's.
void ExpectOwnColours(const Cell& cell, const std::string& shown) {
    EXPECT_EQ(cell.foreground, -1) << shown;
    EXPECT_EQ(cell.background, -1) << shown;
    EXPECT_FALSE(cell.bold) << shown;
    EXPECT_FALSE(cell.blink) << shown;
}

TEST(Interrupt, TheSignalEndsTheRunAndOnlyAColourTerminalGetsItsColoursBack) {
    struct Case {
        const char* destination;
        std::vector<std::string> env;
        ErrorTo standardError;
        std::string afterBanner; // what the run sent after the banner's last line
        int uid = -1;
    };
    const std::string lastLine = BannerLines().back();
    std::vector<Case> cases = {
        {"a colour terminal", {}, ErrorTo::Terminal, lastLine + "\r\n\x1b[0m"},
        {"a terminal without colours", {"NO_COLOR=1"}, ErrorTo::Terminal, lastLine + "\r\n"},
        {"a log", {}, ErrorTo::File, lastLine + "\n"},
    };
    if (CanRunAsAnother) {
        cases.push_back({"another user's colour terminal",
                         {},
                         ErrorTo::Terminal,
                         lastLine + "\r\n\x1b[0m",
                         Nobody});
    }
    // The four that a user meets most, and others whose default ends a process too.
    // The first real-time signal that the C library lets a program catch, and the last.
    const int signals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT,  SIGUSR1,
                           SIGUSR2, SIGALRM, SIGXCPU, SIGRTMIN, SIGRTMAX};
    for (const Case& c : cases) {
        for (const int signal : signals) {
            const std::string shown =
                std::string(c.destination) + ", signal " + std::to_string(signal);
            TempDir dir;
            RunOptions options{
                .env = c.env, .standardError = c.standardError, .signalAfterBanner = signal};
            const std::string record = PrepareStall(dir, options);
            ASSERT_FALSE(record.empty()) << shown;
            RunAs(c.uid, dir, options);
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
            run.raw += "$ ";
            ReadScreen(run);
            for (int row = 0; row < 2; ++row) {
                EXPECT_EQ(run.Row(row), BannerLines()[row]) << shown;
            }
            EXPECT_EQ(run.At(2, 0).text, "$") << shown;
            ExpectOwnColours(run.At(2, 0), shown);
        }
    }
}

// A terminal held by Ctrl-S takes no output, so the colour reset cannot go out: the run still
// ends, by its own signal and within about a second, whatever the caller did with SIGALRM, and
// leaves the record. As another user it opens the terminal again as its controlling terminal;
// with no descriptor to spare for that, it asks the terminal first instead.
TEST(Interrupt, ATerminalThatTakesNoOutputDoesNotKeepTheRunFromEndingByItsSignal) {
    struct Way {
        const char* name;
        int uid;
        bool noSpareDescriptor; // standard input, output and error, and one more
    };
    std::vector<Way> ways = {{"", -1, false}, {", with no descriptor to spare", -1, true}};
    if (CanRunAsAnother) {
        ways.push_back({", as another user", Nobody, false});
    }
    for (const Way& way : ways) {
        for (const bool alarmIgnored : {false, true}) {
            for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
                const std::string shown = "signal " + std::to_string(signal) +
                                          (alarmIgnored ? ", SIGALRM ignored" : "") + way.name;
                TempDir dir;
                RunOptions options{.signalAfterBanner = signal, .holdOutput = true};
                if (alarmIgnored) {
                    options.ignoredSignals = {SIGALRM};
                }
                const std::string record = PrepareStall(dir, options);
                ASSERT_FALSE(record.empty()) << shown;
                RunAs(way.uid, dir, options);
                if (way.noSpareDescriptor) {
                    options.args = {"--nofile=4", options.program};
                    options.program = "/usr/bin/prlimit"; // which runs it as its own process
                }
                const RunResult run = RunDovrin(options);
                EXPECT_EQ(run.signal, signal) << shown << ", status " << run.status;
                EXPECT_GE(run.secondsAfterSignal, 0) << shown;
                EXPECT_LT(run.secondsAfterSignal, 1.5) << shown;
                EXPECT_EQ(ReadFile(record), Record1992()) << shown;
            }
        }
    }
}

// A terminal held by Ctrl-S in the moment between the handler's look at it and its reset: the
// write of the reset must not wait for the terminal, so the run still ends by its signal within
// about a second, also as another user, who cannot open the terminal by its name. strace holds
// the run there (each select's return delayed by half a second) while the test holds the
// terminal. Not under qemu-user, which strace cannot trace.
#ifndef DOVRIN_EMULATOR
TEST(Interrupt, ATerminalHeldAsTheResetGoesOutDoesNotKeepTheRunFromEndingByItsSignal) {
    std::vector<int> users = {-1};
    if (CanRunAsAnother) {
        users.push_back(Nobody);
    }
    for (const int uid : users) {
        for (const int signal : {SIGTERM, SIGHUP}) {
            const std::string shown =
                "signal " + std::to_string(signal) + (uid >= 0 ? ", as another user" : "");
            TempDir dir;
            RunOptions options;
            const std::string record = PrepareStall(dir, options);
            ASSERT_FALSE(record.empty()) << shown;
            RunAs(uid, dir, options);
            options.args = {"-qq",
                            "-o",
                            "/dev/null",
                            "-e",
                            "trace=select,pselect6",
                            "-e",
                            "inject=select,pselect6:delay_exit=500000",
                            "--",
                            options.program};
            options.program = "/usr/bin/strace";
            Job job = StartJob(options);
            ASSERT_TRUE(WaitForOutput(job, BannerLines().back() + "\r\n", 0, 10)) << shown;
            // The job's group: strace, which blocks the signals that would end it (-o), and the
            // run.
            const pid_t group = ForegroundGroup(job);
            const auto sent = std::chrono::steady_clock::now();
            ASSERT_EQ(kill(-group, signal), 0) << shown;
            usleep(100000);
            Type(job, "\x13");
            while (kill(-group, 0) == 0 && std::chrono::steady_clock::now() - sent < 3s) {
                usleep(1000); // until the shell has reaped strace, which has reaped the run
            }
            EXPECT_LT(std::chrono::steady_clock::now() - sent, 1500ms) << shown;
            Type(job, "\x11");
            const RunResult ended = EndJob(job);
            EXPECT_EQ(ended.status, 128 + signal) << shown;
            EXPECT_EQ(ReadFile(record), Record1992()) << shown;
        }
    }
}
#endif

// As nohup starts it: SIGHUP, which the caller ignores, goes by; SIGTERM then ends the run.
TEST(Interrupt, ASignalTheCallerIgnoresStaysIgnored) {
    TempDir dir;
    RunOptions options{
        .signalAfterBanner = SIGHUP, .laterSignal = SIGTERM, .ignoredSignals = {SIGHUP}};
    const std::string record = PrepareStall(dir, options);
    ASSERT_FALSE(record.empty());
    RunResult run = RunDovrin(options);
    EXPECT_EQ(run.signal, SIGTERM) << "status " << run.status;
    EXPECT_EQ(ReadFile(record), Record1992());
    run.raw += "$ ";
    ReadScreen(run);
    EXPECT_EQ(run.At(2, 0).text, "$");
    ExpectOwnColours(run.At(2, 0), "after SIGTERM");
}

// A run stopped as a shell's job: by Ctrl-Z, or by SIGTTIN or SIGTTOU, which stop it as well.
// While it is stopped, the shell's prompt and what the user types are in the terminal's own
// colours. Brought back with fg, the run shows its colour again (what the user types then is in
// it) and ends as it would have; sent on with bg, it leaves the terminal to the shell. A second
// Ctrl-Z in the same run does all of it again.
TEST(Interrupt, AStoppedRunGivesTheShellItsColoursAndTakesItsOwnBackInTheForeground) {
    struct Stop {
        const char* name;
        int signal; // 0: Ctrl-Z typed at the terminal
        int times = 1;
    };
    const Stop stops[] = {
        {"Ctrl-Z", 0}, {"SIGTTIN", SIGTTIN}, {"SIGTTOU", SIGTTOU}, {"Ctrl-Z twice", 0, 2}};
    const std::string lastLine = BannerLines().back();
    for (const Stop& stop : stops) {
        for (const bool foreground : {true, false}) {
            if (stop.times > 1 && !foreground) {
                continue; // in the background, a second Ctrl-Z reaches the shell, not the run
            }
            const std::string shown =
                std::string(stop.name) + (foreground ? ", then fg" : ", then bg");
            TempDir dir;
            RunOptions options;
            const std::string record = PrepareStall(dir, options);
            ASSERT_FALSE(record.empty()) << shown;
            Job job = StartJob(options);
            ASSERT_TRUE(WaitForOutput(job, lastLine + "\r\n", 0, 10)) << shown;
            for (int time = 0; time < stop.times; ++time) {
                const std::size_t before = job.raw.size();
                if (stop.signal == 0) {
                    Type(job, "\x1a");
                } else {
                    EXPECT_EQ(kill(-ForegroundGroup(job), stop.signal), 0) << shown;
                }
                ASSERT_TRUE(WaitForOutput(job, "$ ", before, 10))
                    << shown << ": the run never stopped";
                Type(job, foreground ? "f" : "b");
                const std::size_t goneOn = job.raw.size();
                if (foreground) {
                    // Whatever the run sends when it goes on; the screen below says what it was.
                    WaitForOutput(job, "\x1b[", goneOn, 10);
                } else {
                    EXPECT_TRUE(WaitForOutput(job, "\r\n$ ", goneOn, 10)) << shown;
                    usleep(200000); // time for the run to show its colour again, as it must not
                }
            }
            const std::size_t typed = job.raw.size();
            Type(job, "x");
            EXPECT_TRUE(WaitForOutput(job, "x", typed, 10)) << shown;
            EXPECT_TRUE(FeedZone(dir)) << shown << ": the run was not waiting on its clock";
            const RunResult run = EndJob(job);

            EXPECT_EQ(run.status, 0) << shown;
            const std::string written = ReadFile(record);
            EXPECT_EQ(written.size(), 64u) << shown;
            EXPECT_EQ(written.rfind(RecordStart(), 0), 0u) << shown;
            EXPECT_NE(written, Record1992()) << shown;
            for (int row = 0; row < 2; ++row) {
                EXPECT_EQ(run.Row(row), BannerLines()[row]) << shown;
            }
            // Each prompt, and each key that brought the run back, in the terminal's own colours.
            for (int time = 0; time < stop.times; ++time) {
                const std::string which = shown + ", stop " + std::to_string(time + 1);
                EXPECT_EQ(run.At(2, 3 * time).text, "$") << which;
                ExpectOwnColours(run.At(2, 3 * time), which + ", the prompt while stopped");
                ExpectOwnColours(run.At(2, 3 * time + 2), which + ", the key typed while stopped");
            }
            const int typedRow = foreground ? 2 : 3;
            const int typedColumn = foreground ? 3 * stop.times : 2;
            const std::string success = SuccessLine();
            std::string prompts;
            for (int time = 0; time < stop.times; ++time) {
                prompts += "$ f";
            }
            EXPECT_EQ(run.Row(typedRow), (foreground ? prompts + "x" : "$ x") + success) << shown;
            const Cell& key = run.At(typedRow, typedColumn);
            EXPECT_EQ(key.text, "x") << shown;
            if (foreground) {
                EXPECT_EQ(key.foreground, 13) << shown << ": the banner's light magenta"; // SGR 95
            } else {
                ExpectOwnColours(key, shown + ", a key typed while the run is in the background");
            }
            EXPECT_EQ(run.At(typedRow, typedColumn + 1).foreground, 10) << shown; // light green
            EXPECT_EQ(run.Row(typedRow + 1), "$") << shown;
            ExpectOwnColours(run.At(typedRow + 1, 0), shown + ", the prompt at the end");
        }
    }
}

// A terminal that another program left non-blocking, held by Ctrl-S while the run has the rest
// of its output to send: the run waits until the terminal takes it, as on a blocking terminal,
// and once Ctrl-Q lets it go "Successful!" and the reset arrive whole, status 0. A signal while
// it waits still ends it, by that signal, within about a second.
TEST(Interrupt, ANonBlockingTerminalHeldByCtrlSGetsEverythingOnceReleased) {
    for (const int signal : {0, SIGTERM}) {
        const std::string shown = signal == 0 ? "released" : "SIGTERM while held";
        TempDir dir;
        RunOptions options{.nonBlocking = true};
        const std::string record = PrepareStall(dir, options);
        ASSERT_FALSE(record.empty()) << shown;
        Job job = StartJob(options);
        ASSERT_TRUE(WaitForOutput(job, BannerLines().back() + "\r\n", 0, 10)) << shown;
        const pid_t run = ForegroundGroup(job); // the job leads its process group
        Type(job, "\x13");
        usleep(200000); // the line discipline takes Ctrl-S in a moment of its own
        EXPECT_TRUE(FeedZone(dir)) << shown << ": the run was not waiting on its clock";
        // The record is written; the rest waits for the terminal.
        for (int i = 0; i < 500 && ReadFile(record) == Record1992(); ++i) {
            usleep(10000);
        }
        usleep(300000);
        EXPECT_NE(ReadFile(record), Record1992()) << shown << ": the run did not go on";
        EXPECT_EQ(job.raw.find(SuccessLine()), std::string::npos) << shown << ": output while held";
        if (signal != 0) {
            const auto sent = std::chrono::steady_clock::now();
            ASSERT_EQ(kill(run, signal), 0) << shown;
            while (kill(run, 0) == 0 && std::chrono::steady_clock::now() - sent < 5s) {
                usleep(1000); // until the shell has reaped it
            }
            EXPECT_LT(std::chrono::steady_clock::now() - sent, 1500ms) << shown;
        }
        Type(job, "\x11");
        const RunResult ended = EndJob(job);
        EXPECT_EQ(ended.status, signal == 0 ? 0 : 128 + signal) << shown;
        if (signal == 0) {
            EXPECT_TRUE(ended.raw.ends_with(SuccessLine() + "\r\n\x1b[0m$ ")) << ended.raw;
        }
        EXPECT_EQ(ReadFile(record).size(), 64u) << shown;
    }
}

// Under `stty tostop` a background run that writes to the terminal is stopped (SIGTTOU): its
// reset must not stop it a second time, so one fg finishes it. Real bash's job control: a run
// started with &, stopped at its first write, and one stopped by Ctrl-Z and sent on with bg,
// which stops when it writes its last line. Neither shows a colour of its own when it stops
// there (the first has sent none, the second gave the terminal its colours back at Ctrl-Z), so
// neither sends a reset into what the foreground shows, nor does the first when it is killed
// there: a red line stays red.
TEST(Interrupt, UnderTostopOneFgFinishesABackgroundRun) {
    struct Case {
        const char* name;
        bool startedInBackground;
        bool killed; // ended with kill %1 where it stopped, not brought back with fg
    };
    const Case cases[] = {
        {"dovrin &", true, false},
        {"Ctrl-Z, then bg", false, false},
        {"dovrin &, then kill %1", true, true},
    };
    for (const Case& c : cases) {
        const std::string shown = c.name;
        TempDir dir;
        RunOptions options;
        const std::string record = PrepareStall(dir, options);
        ASSERT_FALSE(record.empty()) << shown;
        const RunOptions bash{.args = {"--norc", "--noprofile", "--noediting", "-i"},
                              .directory = dir.path,
                              .env = {"PS1=$ ", "HISTFILE=/dev/null", "HOME=" + dir.path},
                              .program = "/bin/bash"};
        Job job = StartShell(bash);
        const std::string run = "TERM=xterm " + options.env.back() + " " + DOVRIN_BINARY;
        const std::string red = "printf '\\033[31m'; ";
        // set -b: bash tells of a job that stops at once, not at its next prompt.
        Type(job, "set -b; stty tostop\n");
        if (c.startedInBackground) {
            Type(job, red + run + " &\n");
        } else {
            Type(job, run + "\n");
            ASSERT_TRUE(WaitForOutput(job, BannerLines().back(), 0, 10)) << shown;
            Type(job, "\x1a");
            ASSERT_TRUE(WaitForOutput(job, "Stopped", 0, 10)) << shown << ": Ctrl-Z";
            const std::size_t stopped = job.raw.size();
            Type(job, red + "bg\n");
            ASSERT_TRUE(WaitForOutput(job, "&", stopped, 10)) << shown << ": bg";
            EXPECT_TRUE(FeedZone(dir)) << shown << ": the run was not waiting on its clock";
        }
        const std::size_t from =
            job.raw.find("Stopped") == std::string::npos ? 0 : job.raw.rfind("Stopped") + 1;
        ASSERT_TRUE(WaitForOutput(job, "Stopped", from, 10))
            << shown << ": the background run did not stop on its output\n"
            << job.raw;
        if (c.killed) {
            // SIGTERM, then SIGCONT, as kill %1 sends them (whose own report bash now and then
            // gets wrong); set -b tells of the end as soon as bash sees it.
            const std::size_t number = job.raw.find("[1] ");
            ASSERT_NE(number, std::string::npos) << shown << "\n" << job.raw;
            const pid_t pid = std::atoi(job.raw.c_str() + number + 4);
            ASSERT_GT(pid, 0) << shown;
            EXPECT_EQ(kill(pid, SIGTERM), 0) << shown;
            EXPECT_EQ(kill(pid, SIGCONT), 0) << shown;
            EXPECT_TRUE(WaitForOutput(job, "Terminated", from, 10)) << shown << "\n" << job.raw;
        }
        Type(job, "echo a red line; printf '\\033[0m'\n");
        ASSERT_TRUE(WaitForOutput(job, "a red line\r\n", from, 10)) << shown;
        if (!c.killed) {
            Type(job, "fg\n");
            if (c.startedInBackground) {
                EXPECT_TRUE(FeedZone(dir)) << shown << ": the run was not waiting on its clock";
            }
            Type(job, "echo status=$?\n");
            EXPECT_TRUE(WaitForOutput(job, "status=0", 0, 10)) << shown << "\n" << job.raw;
        }
        Type(job, "exit\n");
        const RunResult ended = EndJob(job);
        if (c.killed) {
            EXPECT_EQ(ReadFile(record), Record1992()) << shown;
        } else {
            EXPECT_EQ(ReadFile(record).size(), 64u) << shown;
            EXPECT_NE(ReadFile(record), Record1992()) << shown;
        }
        int row = 0;
        while (row < 25 && ended.Row(row) != "a red line") {
            ++row;
        }
        ASSERT_LT(row, 25) << shown << "\n" << ended.raw;
        EXPECT_EQ(ended.At(row, 0).foreground, 1) << shown << ": SGR 31\n" << ended.raw;
    }
}

} // namespace
