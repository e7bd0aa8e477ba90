#include "harness.h"

#include "expected.h"
#include "lease_holder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The range is half open: from 0 to 5 checks columns 0 to 4. A background of -1 means that none
// was set. A bright colour must arrive as its own palette index, such as 14, and not as bold added
// to a dark one.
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
    // Byte counts serve as column numbers here, which holds while the texts are ASCII, one byte to
    // a cell.
    const int name = static_cast<int>(ProgramName().size());
    const int first = name + static_cast<int>(MakerNotice().size());
    EXPECT_EQ(run.Row(0), ProgramName() + MakerNotice());
    EXPECT_EQ(run.Row(1), Purpose());
    ExpectColor(run, 0, 0, name, 14, false);                               // light cyan
    ExpectColor(run, 0, name, first, 11, false);                           // yellow
    ExpectColor(run, 1, 0, static_cast<int>(Purpose().size()), 13, false); // light magenta
}

// Bytes a terminal obeys: only the SGR sequences the run makes, CR, LF and the bell; nothing from
// 128 up unless `utf8` text is expected.
void ExpectOnlySgrAndText(const std::string& raw, bool utf8) {
    for (std::size_t i = 0; i < raw.size(); ++i) {
        // Where plain char is signed, a byte such as 0x9b would be negative and fail the test for
        // 32 and up, even in expected UTF-8 text.
        const auto byte = static_cast<unsigned char>(raw[i]);
        if (byte == 0x1b) {
            std::size_t end = i + 1;
            EXPECT_EQ(raw[end], '[') << "at " << i;
            ++end;
            while (end < raw.size() && ((raw[end] >= '0' && raw[end] <= '9') || raw[end] == ';')) {
                ++end;
            }
            EXPECT_EQ(raw[end], 'm') << "at " << i;
            // Resumes at the final m, which the loop's own increment steps over: for ESC[39;25m at
            // 0, end is 7 and the next byte examined is 8.
            i = end;
        } else {
            EXPECT_TRUE(byte >= 32 || byte == '\r' || byte == '\n' || byte == '\a') << "at " << i;
            EXPECT_TRUE(byte != 127 && (utf8 || byte < 128)) << "at " << i;
        }
    }
}

// The 6 bytes after the success text are CR LF and the four of ESC[0m. They leave no text in the
// rows, so the tail of the raw output is compared as well.
TEST(Run, WritesTheRecordAndShowsSuccess) {
    TempDir dir;
    const RunResult run = RunDovrin({.directory = dir.path, .fakeTime = "1992-03-03 09:05:07"});
    EXPECT_EQ(run.status, 0);
    ExpectBanner(run);
    EXPECT_EQ(run.Row(2), SuccessLine());
    ExpectColor(run, 2, 0, static_cast<int>(SuccessLine().size()), 10, false); // light green
    EXPECT_EQ(run.Row(3), "");
    EXPECT_EQ(run.bells, 0);
    EXPECT_EQ(run.standardOutput, "");
    // CR LF line ends on the wire, and the terminal's own colours back at the end.
    EXPECT_EQ(run.raw.substr(run.raw.size() - SuccessLine().size() - 6),
              SuccessLine() + "\r\n\x1b[0m");
    EXPECT_EQ(ReadFile(dir.path + "/LASTTIME.TXT"), Record1992());
}

// The fake time is read as local time in the zone of the case, so each stamp shows the same clock
// reading as its fake time. A run that stamped in UTC would give 22:59:59 in the first row, as
// Berlin is an hour ahead in winter.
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
        // The first second that a 32-bit time_t cannot hold, and a day well past it.
        {"UTC", "2038-01-19 03:14:08", "Tue Jan 19 03:14:08 2038"},
        {"Europe/Berlin", "2040-02-29 12:00:00", "Wed Feb 29 12:00:00 2040"},
    };
    for (const Case& c : cases) {
        // A fresh directory for each zone, so a record left by the case before cannot pass for
        // this one's.
        TempDir dir;
        const RunResult run = RunDovrin(
            {.directory = dir.path, .env = {std::string("TZ=") + c.zone}, .fakeTime = c.fakeTime});
        EXPECT_EQ(run.status, 0) << c.zone;
        EXPECT_EQ(ReadFile(dir.path + "/LASTTIME.TXT"), RecordOf(c.stamp)) << c.zone;
    }
}

TEST(Run, ReplacesAnOlderLongerRecordInPlaceAndTwoRunsInOneSecondAgree) {
    TempDir dir;
    const std::string path = dir.path + "/LASTTIME.TXT";
    // 501 bytes, against 64 for a record: if the run only wrote over the start, the old tail would
    // remain and the comparison below would fail.
    WriteFile(path, std::string(500, 'x') + "\x1a");
    struct stat before {};
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    const RunOptions options{.directory = dir.path, .fakeTime = "2001-09-08 07:06:05"};
    EXPECT_EQ(RunDovrin(options).status, 0);
    const std::string first = ReadFile(path);
    EXPECT_EQ(first, RecordOf("Sat Sep 08 07:06:05 2001"));
    // This run meets a record of exactly the right length, where the first met a longer file.
    EXPECT_EQ(RunDovrin(options).status, 0);
    EXPECT_EQ(ReadFile(path), first);
    struct stat after {};
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "rewritten in place, not replaced";
}

// The file is created 0666 and the umask decides: run under masks where 0644 would differ.
TEST(Run, CreatesAnOrdinaryFileUnderTheUmask) {
    // Mode 0666 gives 0666, 0664, 0644 and 0600 under these masks. Creating with 0644 would be
    // caught by the first two only. Failure messages print the mask in decimal, so 022 appears as
    // 18 and 077 as 63.
    for (const int mask : {0, 002, 022, 077}) {
        TempDir dir;
        EXPECT_EQ(RunDovrin({.directory = dir.path, .umask = mask}).status, 0) << mask;
        struct stat info {};
        ASSERT_EQ(stat((dir.path + "/LASTTIME.TXT").c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode)) << mask;
        EXPECT_EQ(info.st_size, 64) << mask;
        EXPECT_EQ(info.st_mode & 0777, 0666u & ~static_cast<unsigned>(mask)) << mask;
    }
}

// How a failure shows; the faults themselves, and what each leaves, are the fault suite's.
TEST(Run, AFailedWriteBlinksRingsAndEndsWithStatus1) {
    TempDir dir;
    // The directory "none" is never made, so the record cannot be created there.
    const RunResult run = RunDovrin({.args = {"none"}, .directory = dir.path});
    EXPECT_EQ(run.status, 1);
    ExpectBanner(run);
    const std::string failure = FailureLine("none/LASTTIME.TXT");
    EXPECT_EQ(run.Row(2), failure);
    ExpectColor(run, 2, 0, static_cast<int>(failure.size()), 9, true); // light red, blinking
    EXPECT_EQ(run.Row(3), "");
    EXPECT_EQ(run.bells, 1);
    EXPECT_EQ(run.raw.find(SuccessLine()), std::string::npos);
    // The tail is 17 bytes: 4 of "TXT!", CR LF, the bell, 8 of the sequence that resets foreground
    // (39) and blink (25), and CR LF for the empty row.
    EXPECT_EQ(run.raw.substr(run.raw.size() - 17), "TXT!\r\n\a\x1b[39;25m\r\n");
    EXPECT_EQ(run.standardOutput, "");
}

TEST(Run, PlainTextWhereColoursAreNotWanted) {
    const std::vector<std::string> settings[] = {{"TERM=dumb"}, {"NO_COLOR=1"}};
    // Comparing the whole raw output with plain lines means that a single escape sequence anywhere
    // fails the test.
    const std::string banner = BannerLines()[0] + "\r\n" + BannerLines()[1] + "\r\n";
    for (const std::vector<std::string>& env : settings) {
        TempDir dir;
        const RunResult run = RunDovrin({.directory = dir.path, .env = env});
        EXPECT_EQ(run.status, 0) << env[0];
        EXPECT_EQ(run.raw, banner + SuccessLine() + "\r\n") << env[0];
        EXPECT_TRUE(Exists(dir.path + "/LASTTIME.TXT"));

        // The bell is not a colour: it still rings once here, between the failure line and the
        // empty one.
        const RunResult failed = RunDovrin({.args = {"none"}, .directory = dir.path, .env = env});
        EXPECT_EQ(failed.status, 1) << env[0];
        EXPECT_EQ(failed.raw, banner + FailureLine("none/LASTTIME.TXT") + "\r\n\a\r\n") << env[0];
        EXPECT_EQ(failed.bells, 1);
    }
}

// Where standard error is not a terminal, the log gets the same lines ended by LF, no bell and
// no colours, and the terminal (if there is one) shows nothing.
TEST(Run, StandardErrorThatIsNoTerminalGetsAPlainLog) {
    struct Case {
        const char* name;
        bool terminal;
        ErrorTo errorTo;
        std::vector<std::string> args;
        int status;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"2>file from the terminal", true, ErrorTo::File, {}, 0, SuccessRows()},
        {"2>file from the terminal, a failure",
         true,
         ErrorTo::File,
         {"none"},
         1,
         FailureRows("none/LASTTIME.TXT")},
        {"2>&1 | cat from the terminal, help", true, ErrorTo::Pipe, {"/?"}, 2, HelpRows()},
        {"2>&1 | cat from the terminal, a failure",
         true,
         ErrorTo::Pipe,
         {"none"},
         1,
         FailureRows("none/LASTTIME.TXT")},
        {"no terminal at all", false, ErrorTo::File, {}, 0, SuccessRows()},
        {"no terminal at all, a failure",
         false,
         ErrorTo::File,
         {"none"},
         1,
         FailureRows("none/LASTTIME.TXT")},
        {"no terminal, a pipe, help", false, ErrorTo::Pipe, {"-h"}, 2, HelpRows()},
        {"no terminal, a bell in the name shown, not dropped",
         false,
         ErrorTo::File,
         {"a\ab"},
         1,
         FailureRows("a?b/LASTTIME.TXT")},
        {"2>file, one \"?\" a character: C1, direction, line end, surrogate; one a stray byte",
         true,
         ErrorTo::File,
         {"a\xc2\x85"
          "b\xe2\x80\xae"
          "c\xe2\x80\xa9"
          "d\xed\xa0\x80"
          "e\xe2\x82"},
         1,
         FailureRows("a?b?c?d?e??"
                     "/LASTTIME.TXT")},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const RunResult run = RunDovrin({.args = c.args,
                                         .directory = dir.path,
                                         .terminal = c.terminal,
                                         .standardError = c.errorTo});
        EXPECT_EQ(run.status, c.status) << c.name;
        EXPECT_EQ(run.standardError, LogText(c.lines)) << c.name;
        EXPECT_EQ(run.raw, "") << c.name;
        EXPECT_EQ(run.standardOutput, "") << c.name;
        EXPECT_EQ(Exists(dir.path + "/LASTTIME.TXT"), c.status == 0) << c.name;
    }
}

// The banner shows while the run waits on the file: it is written before the record is opened,
// and the time zone is loaded before that too, so nothing that stalls leaves the file emptied.
TEST(Run, TheBannerIsOutBeforeTheRecordIsOpened) {
    TempDir dir;
    const std::string trace = dir.path + "/trace";
    // strace is the program started, and it starts the real one. By default it cuts strings at 32
    // characters, so -s 256 keeps the texts searched for below whole.
    const RunResult run =
        RunDovrin({.args = {"-o", trace, "-s", "256", "-e", "trace=openat,write", DOVRIN_BINARY},
                   .directory = dir.path,
                   .program = "/usr/bin/strace"});
    ASSERT_EQ(run.status, 0);
    const std::vector<std::string> lines = TraceLines(trace);
    const std::size_t banner = FindCall(lines, "write(2, ", ProgramName());
    const std::size_t zone = FindCall(lines, "openat(", "/zoneinfo/Europe/Berlin");
    const std::size_t record = FindCall(lines, "openat(", "\"LASTTIME.TXT\"");
    const std::size_t success = FindCall(lines, "write(2, ", SuccessLine());
    // FindCall answers lines.size() when nothing matches. Once the record is known to be found, a
    // missing banner or zone compares as later than it and fails too.
    ASSERT_LT(record, lines.size()) << ReadFile(trace);
    EXPECT_LT(banner, record) << ReadFile(trace);
    EXPECT_LT(zone, record) << ReadFile(trace);
    EXPECT_GT(success, record) << ReadFile(trace);
    // The two texts must come from separate writes; a banner held back and sent together with the
    // result would be found here.
    EXPECT_EQ(lines[banner].find(SuccessLine()), std::string::npos) << "the banner on its own";
}

// A path's bytes reach the terminal only as well-formed text; controls of every kind, the
// characters that reorder a line or end it, and bytes that are not UTF-8 show as "?": one for
// each character, one for each byte that begins none.
TEST(Run, ControlBytesInAPathNeverReachTheTerminal) {
    struct Case {
        std::string directory;
        std::string shown;
    };
    const Case cases[] = {
        {"a\x9b"
         "2Jb",
         "a?2Jb"},
        {"\x9d"
         "0;title\x9c",
         "?0;title?"},
        {"\xc2\x9b"
         "2J",
         "?2J"},
        {"\xff\xfe", "??"},
        {"\x1b[2J\x01\x7f", "?[2J??"},
        {"\xed\xa0\x80", "?"},
        {"\xe0\x80\xaf", "???"},
        {"a\xe2\x80\xae"
         "b\xe2\x80\xa8"
         "c\xd8\x9c",
         "a?b?c?"},
        {"\xe2\x81\xa6\xe2\x80\x8f"
         "x\xe2\x81\xa9",
         "??x?"},
        {"a\ab", "a?b"}, // part of the name: no second bell
    };
    for (const Case& c : cases) {
        TempDir dir;
        const RunResult run = RunDovrin({.args = {c.directory}, .directory = dir.path});
        EXPECT_EQ(run.status, 1) << c.shown;
        EXPECT_EQ(run.Row(2), FailureLine(c.shown + "/LASTTIME.TXT")) << c.shown;
        EXPECT_EQ(run.bells, 1) << c.shown;
        ExpectOnlySgrAndText(run.raw, false);
    }
    TempDir dir;
    const std::string name = "h\xc3\xa9llo \xe2\x82\xac\xf0\x9d\x84\x9e";
    const RunResult run = RunDovrin({.args = {name}, .directory = dir.path});
    EXPECT_EQ(run.Row(2), FailureLine(name + "/LASTTIME.TXT"));
    EXPECT_NE(run.raw.find(name), std::string::npos) << "sent as typed";
    ExpectOnlySgrAndText(run.raw, true);
}

// A record that another program holds a lease on is waited for, as any other program's open
// waits: until the holder lets go, or the kernel breaks the lease after lease-break-time. The
// holder owns the file (it is the test), so no privilege is needed.
TEST(Run, ARecordLeasedByAnotherProgramIsWaitedFor) {
    const int breakTime = std::atoi(ReadFile("/proc/sys/fs/lease-break-time").c_str());
    struct Case {
        const char* name;
        Holder how;
        int status;
        double atLeast; // seconds the run waits
        double within;
    };
    const Case cases[] = {
        {"a holder that lets go when told", Holder::LetsGo, 0, 0, 10},
        {"a holder that never lets go", Holder::NeverLetsGo, 0, breakTime - 1.0, breakTime + 15.0},
        // The file opened is then no longer the one its name names: refused, the FIFO
        // untouched.
        {"a holder that puts a FIFO in the record's place when told",
         Holder::PutsAFifoInTheRecordsPlace, 1, 0, 10},
    };
    if (breakTime > 45) {
        GTEST_SKIP() << "/proc/sys/fs/lease-break-time is " << breakTime
                     << " s: a run waiting that long would outlast the test's bound";
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string file = dir.path + "/LASTTIME.TXT";
        WriteFile(file, Record1992());
        LeaseHolder holder(file, c.how);
        if (!holder.error.empty()) {
            GTEST_SKIP() << "the kernel gives no read lease on a file in " << dir.path << ": "
                         << holder.error;
        }
        const std::string log = dir.path + "/log";
        const RunOptions options{.directory = dir.path};
        const int err = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(err, 0) << std::strerror(errno);
        const auto start = std::chrono::steady_clock::now();
        const int pid = StartDovrin(options, err);
        close(err);
        const int status = WaitDovrin(pid, options, c.within);
        const double waited =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(status, c.status) << "-1: still waiting after " << c.within << " s";
        EXPECT_GE(waited, c.atLeast);
        EXPECT_TRUE(holder.Told()) << "the holder was not told";
        EXPECT_EQ(ReadFile(log),
                  LogText(c.status == 0 ? SuccessRows() : FailureRows("LASTTIME.TXT")));
        struct stat info {};
        ASSERT_EQ(lstat(file.c_str(), &info), 0);
        if (c.status == 0) {
            EXPECT_TRUE(S_ISREG(info.st_mode));
            EXPECT_EQ(ReadFile(file).substr(0, RecordStart().size()), RecordStart());
            EXPECT_NE(ReadFile(file), Record1992());
        } else {
            EXPECT_TRUE(S_ISFIFO(info.st_mode));
        }
    }
}

} // namespace
