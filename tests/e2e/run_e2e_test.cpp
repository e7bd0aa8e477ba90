#include "harness.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

namespace {

const std::string FirstLine = "DOVRIN.EXE v2.0 - Copyright (C) the dovrin developers.";
const std::string SecondLine = "Creates a clone of PostLink's LASTTIME.TXT file.";

void ExpectColor(const RunResult& run, int row, int from, int to, int foreground, bool blink) {
    for (int column = from; column < to; ++column) {
        const Cell& cell = run.At(row, column);
        EXPECT_EQ(cell.foreground, foreground) << "row " << row << " column " << column;
        EXPECT_EQ(cell.background, -1) << "row " << row << " column " << column;
        EXPECT_EQ(cell.blink, blink) << "row " << row << " column " << column;
        EXPECT_FALSE(cell.bold) << "row " << row << " column " << column;
    }
}

void ExpectBanner(const RunResult& run) {
    EXPECT_EQ(run.Row(0), FirstLine);
    EXPECT_EQ(run.Row(1), SecondLine);
    ExpectColor(run, 0, 0, 15, 14, false);                                  // light cyan
    ExpectColor(run, 0, 15, static_cast<int>(FirstLine.size()), 11, false); // yellow
    ExpectColor(run, 1, 0, static_cast<int>(SecondLine.size()), 13, false); // light magenta
}

TEST(Run, WritesTheRecordAndShowsSuccess) {
    TempDir dir;
    const RunResult run = RunDovrin({.directory = dir.path, .fakeTime = "1992-03-03 09:05:07"});
    EXPECT_EQ(run.status, 0);
    ExpectBanner(run);
    EXPECT_EQ(run.Row(2), "Successful!");
    ExpectColor(run, 2, 0, 11, 10, false); // light green
    EXPECT_EQ(run.Row(3), "");
    EXPECT_EQ(run.bells, 0);
    EXPECT_EQ(run.standardOutput, "");
    // CR LF line ends on the wire, and the terminal's own colours back at the end.
    EXPECT_EQ(run.raw.substr(run.raw.size() - 17), "Successful!\r\n\x1b[0m");
    EXPECT_EQ(ReadFile(dir.path + "/LASTTIME.TXT"),
              "Last successful transfer with hub : Tue Mar 03 09:05:07 1992\r\n\r\n");
}

TEST(Run, StampsLocalTimeInTheRunsTimeZone) {
    struct Case {
        const char* zone;
        const char* fakeTime;
        const char* stamp;
    };
    const Case cases[] = {
        {"Europe/Berlin", "2026-12-21 23:59:59", "Mon Dec 21 23:59:59 2026"},
        {"America/St_Johns", "2024-02-29 00:00:00", "Thu Feb 29 00:00:00 2024"},
        {"Asia/Kolkata", "2000-01-02 12:00:59", "Sun Jan 02 12:00:59 2000"},
        {"UTC", "1980-01-01 00:00:00", "Tue Jan 01 00:00:00 1980"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const RunResult run = RunDovrin(
            {.directory = dir.path, .env = {std::string("TZ=") + c.zone}, .fakeTime = c.fakeTime});
        EXPECT_EQ(run.status, 0) << c.zone;
        EXPECT_EQ(ReadFile(dir.path + "/LASTTIME.TXT"),
                  std::string("Last successful transfer with hub : ") + c.stamp + "\r\n\r\n")
            << c.zone;
    }
}

TEST(Run, ReplacesAnOlderLongerRecordAndTwoRunsInOneSecondAgree) {
    TempDir dir;
    const std::string path = dir.path + "/LASTTIME.TXT";
    WriteFile(path, std::string(500, 'x') + "\x1a");
    const RunOptions options{.directory = dir.path, .fakeTime = "2001-09-08 07:06:05"};
    EXPECT_EQ(RunDovrin(options).status, 0);
    const std::string first = ReadFile(path);
    EXPECT_EQ(first, "Last successful transfer with hub : Sat Sep 08 07:06:05 2001\r\n\r\n");
    EXPECT_EQ(RunDovrin(options).status, 0);
    EXPECT_EQ(ReadFile(path), first);
}

TEST(Run, CreatesAnOrdinaryFileUnderTheUmask) {
    TempDir dir;
    EXPECT_EQ(RunDovrin({.directory = dir.path}).status, 0);
    struct stat info {};
    ASSERT_EQ(stat((dir.path + "/LASTTIME.TXT").c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_size, 64);
    const mode_t mask = umask(0); // the run inherits ours
    umask(mask);
    EXPECT_EQ(info.st_mode & 0777, 0666u & ~mask);
}

TEST(Run, AFailedWriteBlinksRingsAndEndsWithStatus1) {
    TempDir dir;
    const std::string blocker = dir.path + "/LASTTIME.TXT";
    ASSERT_EQ(mkdir(blocker.c_str(), 0755), 0);
    WriteFile(blocker + "/inside", "kept");
    const RunResult run = RunDovrin({.directory = dir.path});
    EXPECT_EQ(run.status, 1);
    ExpectBanner(run);
    EXPECT_EQ(run.Row(2), "Unable to write LASTTIME.TXT!");
    ExpectColor(run, 2, 0, 29, 9, true); // light red, blinking
    EXPECT_EQ(run.Row(3), "");
    EXPECT_EQ(run.bells, 1);
    EXPECT_EQ(run.raw.find("Successful!"), std::string::npos);
    EXPECT_EQ(run.raw.substr(run.raw.size() - 17), "TXT!\r\n\a\x1b[39;25m\r\n");
    EXPECT_EQ(run.standardOutput, "");
    EXPECT_EQ(ReadFile(blocker + "/inside"), "kept");
}

TEST(Run, PlainTextWhereColoursAreNotWanted) {
    const std::vector<std::string> settings[] = {{"TERM=dumb"}, {"NO_COLOR=1"}};
    for (const std::vector<std::string>& env : settings) {
        TempDir dir;
        const RunResult run = RunDovrin({.directory = dir.path, .env = env});
        EXPECT_EQ(run.status, 0) << env[0];
        EXPECT_EQ(run.raw, FirstLine + "\r\n" + SecondLine + "\r\nSuccessful!\r\n") << env[0];
        EXPECT_TRUE(Exists(dir.path + "/LASTTIME.TXT"));

        ASSERT_EQ(mkdir((dir.path + "/sub").c_str(), 0755), 0);
        ASSERT_EQ(mkdir((dir.path + "/sub/LASTTIME.TXT").c_str(), 0755), 0);
        const RunResult failed = RunDovrin({.args = {"sub"}, .directory = dir.path, .env = env});
        EXPECT_EQ(failed.status, 1) << env[0];
        EXPECT_EQ(failed.raw, FirstLine + "\r\n" + SecondLine +
                                  "\r\nUnable to write sub\\LASTTIME.TXT!\r\n\a\r\n")
            << env[0];
        EXPECT_EQ(failed.bells, 1);
    }
}

TEST(Run, WithoutAControllingTerminalTheTextGoesToStandardError) {
    TempDir dir;
    const RunResult run = RunDovrin({.directory = dir.path, .terminal = false});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.standardOutput, "");
    EXPECT_EQ(run.standardError, FirstLine + "\r\n" + SecondLine + "\r\nSuccessful!\r\n");
    EXPECT_EQ(ReadFile(dir.path + "/LASTTIME.TXT").size(), 64u);
}

} // namespace
