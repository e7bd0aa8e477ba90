// Each system call of the record's write, failing for real: strace replaces the kernel's answer
// to that one call with an error, and the rest of the run goes on as it would. A failure of any
// step is the failure report and status 1; an interrupted call is repeated.
#include "expected.h"
#include "harness.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const std::string Older = RecordOf("Sun Dec 20 12:00:59 2026") + std::string(36, 'x');

// What the file holds afterwards, over the older record.
enum class Left { Older, Record, RecordOverOlder };

void ExpectLeft(const std::string& file, Left left, const std::string& name) {
    const std::string content = ReadFile(file);
    if (left == Left::Older) {
        EXPECT_EQ(content, Older) << name;
        return;
    }
    const std::string record = content.substr(0, 64);
    EXPECT_EQ(record.rfind(RecordStart(), 0), 0u) << name;
    EXPECT_NE(record, Older.substr(0, 64)) << name;
    EXPECT_EQ(record.substr(60), "\r\n\r\n") << name;
    EXPECT_EQ(content.substr(64), left == Left::Record ? "" : Older.substr(64)) << name;
}

RunResult Traced(const std::string& dir, const std::vector<std::string>& straceArgs) {
    std::vector<std::string> args = {"-o", dir + "/trace", "-s", "64"};
    args.insert(args.end(), straceArgs.begin(), straceArgs.end());
    args.push_back(DOVRIN_BINARY);
    return RunDovrin({.args = args, .directory = dir, .program = "/usr/bin/strace"});
}

// Which call of its name (counted from 1) is the record's `name` call, in a run traced as the
// injected one will be: the first after the record's open that begins with `start`, by default
// the call on the record's descriptor.
int RecordCallNumber(const std::string& dir, const std::string& name, std::string start = "") {
    WriteFile(dir + "/LASTTIME.TXT", Older);
    EXPECT_EQ(Traced(dir, {"-e", "trace=openat," + name}).status, 0);
    const std::vector<std::string> lines = TraceLines(dir + "/trace");
    const std::size_t open = FindCall(lines, "openat(", "\"LASTTIME.TXT\"");
    EXPECT_LT(open, lines.size());
    if (start.empty()) {
        start = name + "(" + std::to_string(Returned(lines[open]));
    }
    int number = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].rfind(name + "(", 0) == 0) {
            ++number;
            if ((i == open && name == "openat") || (i > open && lines[i].rfind(start, 0) == 0)) {
                return number;
            }
        }
    }
    ADD_FAILURE() << "no " << start << " in\n" << ReadFile(dir + "/trace");
    return 0;
}

TEST(InjectedFaults, EachStepOfTheRecordFailingIsReported) {
    struct Case {
        const char* call;
        const char* inject; // what strace answers instead of the kernel
        int status;
        Left left;
        const char* start = ""; // the call's line begins so; else it is on the record's descriptor
    };
    const Case cases[] = {
        {"write", "error=EIO", 1, Left::Older},
        {"write", "error=ENOSPC", 1, Left::Older},
        // A write that stores fewer bytes than it was handed (as FUSE or NFS can): nothing is
        // stored here, since strace answers in the kernel's place.
        {"write", "retval=10", 1, Left::Older},
        {"ftruncate", "error=EIO", 1, Left::RecordOverOlder},
        // The look at the open file, for its links and its size, and at its name: closed
        // untouched.
        {"newfstatat", "error=EIO", 1, Left::Older},
        {"newfstatat", "error=EIO", 1, Left::Older, "newfstatat(AT_FDCWD, \"LASTTIME.TXT\""},
        {"fsync", "error=EIO", 1, Left::Record},
        {"close", "error=EIO", 1, Left::Record},
        // An interrupted call is repeated.
        {"openat", "error=EINTR", 0, Left::Record},
        {"write", "error=EINTR", 0, Left::Record},
        {"ftruncate", "error=EINTR", 0, Left::Record},
        // A regular file that cannot be synced is a failure: its data would not be known to be
        // on the disk. (A device that cannot be synced is none: the fault tests' devices.)
        {"fsync", "error=EINVAL", 1, Left::Record},
    };
    for (const Case& c : cases) {
        const std::string name = std::string(c.call) + " " + c.inject + " " + c.start;
        TempDir dir;
        const int number = RecordCallNumber(dir.path, c.call, c.start);
        ASSERT_GT(number, 0) << name;
        WriteFile(dir.path + "/LASTTIME.TXT", Older);
        const RunResult run = Traced(dir.path, {"-e", std::string("trace=") + c.call, "-e",
                                                std::string("inject=") + c.call + ":" + c.inject +
                                                    ":when=" + std::to_string(number)});
        EXPECT_NE(ReadFile(dir.path + "/trace").find("(INJECTED)"), std::string::npos) << name;
        EXPECT_EQ(run.status, c.status) << name;
        EXPECT_EQ(run.Row(2), c.status == 0 ? SuccessLine() : FailureLine("LASTTIME.TXT")) << name;
        EXPECT_EQ(run.bells, c.status == 0 ? 0 : 1) << name;
        ExpectLeft(dir.path + "/LASTTIME.TXT", c.left, name);
    }
}

// SIGKILL as the record's write begins, the worst moment: the file is open and holds nothing new.
// Where there was no record, an empty file is left (the README says so); where there was one,
// it stays as it was.
TEST(InjectedFaults, AKillBeforeTheWriteLeavesAnEmptyFileOnlyWhereThereWasNone) {
    for (const bool existing : {false, true}) {
        const std::string name = existing ? "over a record" : "no record before";
        TempDir dir;
        const std::string file = dir.path + "/LASTTIME.TXT";
        const int number = RecordCallNumber(dir.path, "write");
        ASSERT_GT(number, 0) << name;
        std::remove(file.c_str());
        if (existing) {
            WriteFile(file, Older);
        }
        const RunResult run =
            Traced(dir.path, {"-e", "trace=write", "-e",
                              "inject=write:signal=SIGKILL:when=" + std::to_string(number)});
        EXPECT_EQ(run.signal, SIGKILL) << name;
        ASSERT_TRUE(Exists(file)) << name;
        EXPECT_EQ(ReadFile(file), existing ? Older : "") << name;
    }
}

// A console write that takes only part of what it was given (strace answers the banner's write
// "10 bytes" and stores none): the rest goes out from byte 10, nothing sent twice or dropped.
TEST(InjectedFaults, AConsoleWriteThatTakesPartGoesOnFromWhereItStopped) {
    TempDir dir;
    const RunResult run = RunDovrin({.args = {"-o", dir.path + "/trace", "-e", "trace=write", "-e",
                                              "inject=write:retval=10:when=1", DOVRIN_BINARY},
                                     .directory = dir.path,
                                     .terminal = false,
                                     .standardError = ErrorTo::File,
                                     .program = "/usr/bin/strace"});
    const std::vector<std::string> lines = TraceLines(dir.path + "/trace");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].rfind("write(2, ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("= 10 (INJECTED)"), std::string::npos) << lines[0];
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.standardError, LogText(SuccessRows()).substr(10));
    EXPECT_EQ(ReadFile(dir.path + "/LASTTIME.TXT").size(), 64u);
}

} // namespace
