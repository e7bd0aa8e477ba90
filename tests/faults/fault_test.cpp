// Real faults of a real file system, made for each test in a private mount namespace: status 0
// and "Successful!" only when the 64 bytes are on the disk, otherwise the one failure report.
#include "expected.h"
#include "harness.h"
#include "lease_holder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

void WriteProc(const char* path, const std::string& text, std::string& error) {
    const int fd = open(path, O_WRONLY);
    if (fd < 0 || write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        error = std::string(path) + ": " + std::strerror(errno);
    }
    if (fd >= 0) {
        close(fd);
    }
}

// As root a mount namespace of our own; otherwise a user namespace around it, as `unshare -rm`.
// Entered by the first mount of a test (each test runs in a process of its own), so that the
// tests that need no mount keep the user they were started as.
bool InUserNamespace = false; // where geteuid() says 0 and permissions are not checked

std::string EnterMountNamespace() {
    std::string error;
    if (geteuid() == 0) {
        if (unshare(CLONE_NEWNS) != 0) {
            return std::string("unshare(CLONE_NEWNS): ") + std::strerror(errno);
        }
    } else {
        const uid_t uid = getuid();
        const gid_t gid = getgid();
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
            return std::string("unshare(CLONE_NEWUSER | CLONE_NEWNS): ") + std::strerror(errno);
        }
        InUserNamespace = true;
        WriteProc("/proc/self/setgroups", "deny", error);
        WriteProc("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1", error);
        WriteProc("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1", error);
    }
    if (error.empty() && mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        error = std::string("making / private: ") + std::strerror(errno);
    }
    return error;
}

const std::string& MountNamespaceError() {
    static const std::string error = EnterMountNamespace();
    return error;
}

// A mount that lasts for the test.
struct Mount {
    std::string target;
    std::string error = MountNamespaceError();

    Mount(const std::string& where, const char* type, const char* options) : target(where) {
        if (error.empty() && mount(type, where.c_str(), type, 0, options) != 0) {
            error = "mount " + std::string(type) + " " + options + ": " + std::strerror(errno);
        }
    }
    // A read-only view of `where` in place of itself.
    explicit Mount(const std::string& where) : target(where) {
        if (!error.empty()) {
            return;
        }
        if (mount(where.c_str(), where.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
            mount(nullptr, where.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) !=
                0) {
            error = "read-only bind mount: " + std::string(std::strerror(errno));
        }
    }
    ~Mount() { umount2(target.c_str(), MNT_DETACH); }
    Mount(const Mount&) = delete;
    Mount& operator=(const Mount&) = delete;
};

// Anyone but root may lack the user namespaces that stand in for root's mounts.
#define MAKE_FAULT(mount)                                                                          \
    do {                                                                                           \
        if (!IsRoot() && !(mount).error.empty()) {                                                 \
            GTEST_SKIP() << "needs root or user namespaces, for a mount: " << (mount).error;       \
        }                                                                                          \
        ASSERT_EQ((mount).error, "") << "cannot make this fault";                                  \
    } while (false)

const std::string Prefix = RecordStart();

std::string Mkdir(const std::string& path, mode_t mode = 0755) {
    EXPECT_EQ(mkdir(path.c_str(), mode), 0) << path << ": " << std::strerror(errno);
    EXPECT_EQ(chmod(path.c_str(), mode), 0); // past the umask
    return path;
}

// The row below the banner.
const int MessageRow = static_cast<int>(ExpectedLines("banner").size());

void ExpectFailure(const RunResult& run, const std::string& shownPath) {
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.Row(MessageRow), FailureLine(shownPath));
    EXPECT_TRUE(run.At(MessageRow, 0).blink && run.At(MessageRow, 0).foreground == 9);
    EXPECT_EQ(run.Row(MessageRow + 1), "");
    EXPECT_EQ(run.bells, 1);
    EXPECT_EQ(run.raw.find(SuccessLine()), std::string::npos);
    EXPECT_EQ(run.standardOutput, "");
}

const std::string Old = Record1992();

// Fills the file system at `dir` with one file until it takes no more.
void FillUp(const std::string& dir) {
    const int fd = open((dir + "/filler").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    const std::string block(4096, '\0');
    while (write(fd, block.data(), block.size()) > 0) {
    }
    EXPECT_EQ(errno, ENOSPC);
    close(fd);
}

TEST(Faults, DiskFullLeavesAnEmptyOrPartialFile) {
    TempDir dir;
    const std::string full = Mkdir(dir.path + "/full");
    Mount tmpfs(full, "tmpfs", "size=64k");
    MAKE_FAULT(tmpfs);
    FillUp(full);
    const RunResult run = RunDovrin({.args = {"full"}, .directory = dir.path});
    ExpectFailure(run, "full/LASTTIME.TXT");
    ASSERT_TRUE(Exists(full + "/LASTTIME.TXT"));
    const std::string left = ReadFile(full + "/LASTTIME.TXT");
    EXPECT_LT(left.size(), 64u);
    EXPECT_EQ(left, Prefix.substr(0, left.size()));
}

TEST(Faults, NoFreeInodesCreatesNothing) {
    TempDir dir;
    const std::string full = Mkdir(dir.path + "/full");
    Mount tmpfs(full, "tmpfs", "size=1m,nr_inodes=4");
    MAKE_FAULT(tmpfs);
    for (int i = 0;; ++i) {
        const int fd = open((full + "/f" + std::to_string(i)).c_str(), O_WRONLY | O_CREAT, 0644);
        if (fd < 0) {
            ASSERT_EQ(errno, ENOSPC);
            break;
        }
        close(fd);
    }
    const RunResult run = RunDovrin({.args = {"full\\"}, .directory = dir.path});
    ExpectFailure(run, "full/LASTTIME.TXT");
    EXPECT_FALSE(Exists(full + "/LASTTIME.TXT"));
}

// A file-size limit makes the write fail rather than kill the run, and fails it before anything
// is written: a write cut short would leave part of a record, and over an old one at 50 would
// put the new date over the old time and year. The record that was there stays as it was;
// where there was none, the file was created before the write failed and is left empty.
TEST(Faults, AFileSizeLimitBelowTheRecordIsAFailureThatChangesNothing) {
    for (const long limit : {0L, 10L, 50L, 63L}) {
        for (const bool existing : {false, true}) {
            SCOPED_TRACE("limit " + std::to_string(limit) + (existing ? ", over a record" : ""));
            TempDir dir;
            const std::string file = dir.path + "/LASTTIME.TXT";
            if (existing) {
                WriteFile(file, Old);
            }
            ExpectFailure(RunDovrin({.directory = dir.path, .fileSizeLimit = limit}),
                          "LASTTIME.TXT");
            EXPECT_TRUE(Exists(file));
            EXPECT_EQ(ReadFile(file), existing ? Old : "");
        }
    }
    TempDir dir;
    EXPECT_EQ(RunDovrin({.directory = dir.path, .fileSizeLimit = 64}).status, 0);
    EXPECT_EQ(ReadFile(dir.path + "/LASTTIME.TXT").size(), 64u);
    // A log on standard error meets the limit too: its text is cut at the limit, and the run
    // still ends with its own status, not by SIGXFSZ.
    TempDir logged;
    const RunResult run =
        RunDovrin({.directory = logged.path, .standardError = ErrorTo::File, .fileSizeLimit = 10});
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.standardError, LogText(BannerLines()).substr(0, 10));
}

// Root passes every permission check, so as root the permission faults run the program as
// nobody, from a copy that nobody can reach; anyone else is unprivileged already.
constexpr int Nobody = 65534;
const int Unprivileged = IsRoot() ? Nobody : -1;

#define REQUIRE_PERMISSIONS()                                                                      \
    ASSERT_FALSE(InUserNamespace) << "cannot make this fault in the user namespace an earlier "    \
                                     "test entered: run each test in a process of its own, as "    \
                                     "ctest does"

std::string CopyForNobody(const std::string& dir) {
    // Nobody must be able to reach it: TMPDIR may be a folder of root's own.
    for (std::filesystem::path up = dir; up != up.parent_path(); up = up.parent_path()) {
        struct stat info {};
        EXPECT_TRUE(stat(up.c_str(), &info) == 0 && (info.st_mode & S_IXOTH) != 0)
            << "nobody cannot enter " << up << ": set TMPDIR to a folder others may enter";
    }
    const std::string copy = Mkdir(dir + "/bin") + "/dovrin";
    std::filesystem::copy_file(DOVRIN_BINARY, copy);
    chmod(copy.c_str(), 0755);
    return copy;
}

// Every entry under `dir`, links not followed: a directory, a link and where it points, or a file
// and its content.
std::map<std::string, std::string> Tree(const std::string& dir) {
    std::map<std::string, std::string> tree;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
        const std::string name = entry.path().lexically_relative(dir).string();
        if (entry.is_symlink()) {
            tree[name] = "a link to " + std::filesystem::read_symlink(entry.path()).string();
        } else if (entry.is_directory()) {
            tree[name] = "a directory";
        } else {
            tree[name] = "a file of \"" + ReadFile(entry.path()) + "\"";
        }
    }
    return tree;
}

// A file or a directory the run may not write, by its permissions or by a read-only mount: the
// file keeps its old record, the directory gets nothing.
TEST(Faults, WhatMayNotBeWrittenIsLeftAsItWas) {
    struct Case {
        const char* name;
        bool directory; // else the file itself, over an old record
        bool byMount;   // else by permissions
    };
    // The permission rows first: a mount puts a test that is not root in a user namespace,
    // where permissions are not checked.
    const Case cases[] = {
        {"a file nobody may write", false, false},
        {"a directory nobody may write", true, false},
        {"a file on a read-only mount", false, true},
        {"a directory on a read-only mount", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        chmod(dir.path.c_str(), 0755);
        const std::string work = Mkdir(dir.path + "/work", 0777);
        RunOptions options{.directory = work};
        std::string locked = work + "/LASTTIME.TXT";
        if (c.directory) {
            locked = Mkdir(work + "/locked");
            options.args = {"locked"};
        } else {
            WriteFile(locked, Old);
        }
        std::optional<Mount> readOnly;
        if (c.byMount) {
            readOnly.emplace(locked);
            MAKE_FAULT(*readOnly);
        } else {
            REQUIRE_PERMISSIONS();
            chmod(locked.c_str(), c.directory ? 0555 : 0444);
            options.uid = Unprivileged;
            options.program = CopyForNobody(dir.path);
        }
        const auto before = Tree(work);
        ExpectFailure(RunDovrin(options), c.directory ? "locked/LASTTIME.TXT" : "LASTTIME.TXT");
        EXPECT_EQ(Tree(work), before);
    }
}

// Something other than a file named LASTTIME.TXT stays as it was. Whoever can write the
// directory must not be able to aim the run (root's, from cron) at another file through a link.
TEST(Faults, SomethingElseNamedLikeTheFileIsLeftAsItWas) {
    struct Case {
        const char* name;
        void (*make)(const std::string& dir);
    };
    const Case cases[] = {
        {"a link to a file",
         [](const std::string& dir) {
             WriteFile(dir + "/passwd", "root:x:0:0:root:/root:/bin/bash\n");
             ASSERT_EQ(symlink("passwd", (dir + "/LASTTIME.TXT").c_str()), 0);
         }},
        // No protected_hardlinks needed: the kernel's default lets anyone link to any file.
        {"a hard link to a file",
         [](const std::string& dir) {
             WriteFile(dir + "/victim", "precious");
             ASSERT_EQ(link((dir + "/victim").c_str(), (dir + "/LASTTIME.TXT").c_str()), 0);
         }},
        {"a dangling link",
         [](const std::string& dir) {
             ASSERT_EQ(symlink("planted", (dir + "/LASTTIME.TXT").c_str()), 0);
         }},
        {"a directory",
         [](const std::string& dir) {
             WriteFile(Mkdir(dir + "/LASTTIME.TXT") + "/inside", "kept");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        c.make(dir.path);
        const auto before = Tree(dir.path);
        ExpectFailure(RunDovrin({.directory = dir.path}), "LASTTIME.TXT");
        EXPECT_EQ(Tree(dir.path), before);
    }
}

TEST(Faults, AMissingDirectoryGetsNothing) {
    TempDir dir;
    ExpectFailure(RunDovrin({.args = {"none\\deeper"}, .directory = dir.path}),
                  "none/deeper/LASTTIME.TXT");
    EXPECT_FALSE(Exists(dir.path + "/none"));
}

// Devices named LASTTIME.TXT: a write that fails is a failure; a device that cannot be synced
// is none.
TEST(Faults, DevicesNamedLikeTheFile) {
    REQUIRE_ROOT("mknod of a character device");
    TempDir dir;
    const std::string device = dir.path + "/LASTTIME.TXT";
    ASSERT_EQ(mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 7)), 0) << std::strerror(errno);
    ExpectFailure(RunDovrin({.directory = dir.path}), "LASTTIME.TXT"); // a full disk, always

    ASSERT_EQ(unlink(device.c_str()), 0);
    ASSERT_EQ(mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0) << std::strerror(errno);
    const RunResult run = RunDovrin({.directory = dir.path}); // nothing to sync, nothing to cut
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.Row(MessageRow), SuccessLine());
}

// Close means on the disk, and the record is never emptied on the way: the file is opened
// without O_TRUNC, written over, cut to 64 bytes only where it was longer, synced and closed, and
// success is shown only after that. A cut at the file's own size would be no cut. strace shows the
// calls the program made, in order. (That the banner and the time zone come before the open is an
// end-to-end test.)
TEST(Durability, TheRecordIsWrittenCutSyncedAndClosedInThatOrder) {
    struct Case {
        const char* before;
        std::string old; // what the file held; none where empty
        bool cut;
    };
    const Case cases[] = {
        {"no file", "", false},
        {"a record", Old, false},
        {"a shorter file", "short\r\n", false},
        {"a longer file", Old + std::string(36, 'x'), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        TempDir dir;
        Mkdir(dir.path + "/out");
        if (!c.old.empty()) {
            WriteFile(dir.path + "/out/LASTTIME.TXT", c.old);
        }
        const std::string trace = dir.path + "/trace";
        const RunResult run =
            RunDovrin({.args = {"-o", trace, "-s", "256", "-e",
                                "trace=openat,write,ftruncate,fsync,close", DOVRIN_BINARY, "out"},
                       .directory = dir.path,
                       .program = "/usr/bin/strace"});
        ASSERT_EQ(run.status, 0);
        EXPECT_EQ(ReadFile(dir.path + "/out/LASTTIME.TXT").size(), 64u);
        const std::vector<std::string> lines = TraceLines(trace);
        const std::size_t open = FindCall(lines, "openat(AT_FDCWD, \"out/LASTTIME.TXT\", ", "");
        ASSERT_LT(open, lines.size()) << ReadFile(trace);
        const std::string& opened = lines[open];
        EXPECT_EQ(opened.find("O_TRUNC"), std::string::npos) << opened;
        EXPECT_NE(opened.find("O_NOFOLLOW"), std::string::npos) << opened;
        EXPECT_NE(opened.find("O_NONBLOCK"), std::string::npos) << opened;
        const std::string file = std::to_string(Returned(opened));
        std::vector<std::array<std::string, 3>> steps = {
            {"write(" + file + ", \"" + Prefix, "", " = 64"},
            {"fsync(" + file + ")", "", " = 0"},
            {"close(" + file + ")", "", " = 0"},
            {"write(2, ", SuccessLine(), ""},
        };
        const std::string cut = "ftruncate(" + file + ", 64)";
        if (c.cut) {
            steps.insert(steps.begin() + 1, {cut, "", " = 0"});
        } else {
            EXPECT_EQ(FindCall(lines, "ftruncate(", ""), lines.size()) << ReadFile(trace);
        }
        std::size_t at = open;
        for (const auto& step : steps) {
            at = FindCall(lines, step[0], step[1], at + 1);
            ASSERT_LT(at, lines.size()) << step[0] << " is missing or out of order in\n"
                                        << ReadFile(trace);
            EXPECT_TRUE(lines[at].ends_with(step[2])) << lines[at];
        }
    }
}

// Everything a log receives: the banner, then `lines`.
std::string ExpectedLog(const std::vector<std::string>& lines) {
    std::vector<std::string> rows = BannerLines();
    rows.insert(rows.end(), lines.begin(), lines.end());
    return LogText(rows);
}

// An open file for the run's standard error, which the test reads back afterwards.
int OpenLog(const std::string& path) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    EXPECT_GE(fd, 0) << path << ": " << std::strerror(errno);
    return fd;
}

// Standard error a pipe whose reader has gone, and no terminal (cron piping into a mailer that
// died): the status is the run's own, never a death by SIGPIPE (141).
TEST(Faults, AConsoleThatHasGoneNeverChangesTheStatus) {
    struct Case {
        std::vector<std::string> args;
        int status;
    };
    for (const Case& c : {Case{{}, 0}, Case{{"/?"}, 2}, Case{{"missing"}, 1}}) {
        SCOPED_TRACE("status " + std::to_string(c.status));
        TempDir dir;
        int ends[2];
        ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
        close(ends[0]); // the reader is gone before the run writes
        const RunOptions options{.args = c.args, .directory = dir.path};
        const int pid = StartDovrin(options, ends[1]);
        close(ends[1]);
        EXPECT_EQ(WaitDovrin(pid, options, 10), c.status);
        EXPECT_EQ(ReadFile(dir.path + "/LASTTIME.TXT").size(), c.status == 0 ? 64u : 0u);
    }
}

// A FIFO named LASTTIME.TXT: without a reader a failure at once, not a run that waits; with one,
// the reader gets the record, and a FIFO has no length to cut.
TEST(Faults, AFifoFailsAtOnceWithoutAReaderAndFeedsOne) {
    for (const bool reader : {false, true}) {
        SCOPED_TRACE(reader ? "a reader" : "no reader");
        TempDir dir;
        const std::string fifo = dir.path + "/LASTTIME.TXT";
        ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
        const int readEnd = reader ? open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
        ASSERT_EQ(readEnd >= 0, reader) << std::strerror(errno);
        const std::string log = dir.path + "/log";
        const int err = OpenLog(log);
        const RunOptions options{.directory = dir.path};
        const int pid = StartDovrin(options, err);
        close(err);
        EXPECT_EQ(WaitDovrin(pid, options, 2), reader ? 0 : 1) << "-1: still waiting after 2 s";
        EXPECT_EQ(ReadFile(log), reader ? ExpectedLog({SuccessLine()})
                                        : ExpectedLog({FailureLine("LASTTIME.TXT"), ""}));
        if (reader) {
            char got[128];
            const ssize_t size = read(readEnd, got, sizeof got);
            EXPECT_EQ(size, 64);
            EXPECT_EQ(
                std::string(got, size > 0 ? static_cast<std::size_t>(size) : 0).rfind(Prefix, 0),
                0u);
            close(readEnd);
        }
        struct stat info {};
        EXPECT_TRUE(lstat(fifo.c_str(), &info) == 0 && S_ISFIFO(info.st_mode));
    }
}

// Standard error pointed at the record itself, by the shell: the console's lines and the record
// would be written over each other. A failure before anything is written to the record; the
// file then holds what the shell left there and the log, nothing else.
TEST(Faults, StandardErrorPointedAtTheRecordIsAFailure) {
    struct Case {
        const char* name;
        bool existing; // a record there before
        bool append;   // 2>> rather than 2>
    };
    const Case cases[] = {
        {"2>LASTTIME.TXT", false, false},
        {"2>LASTTIME.TXT over a record", true, false},
        {"2>>LASTTIME.TXT", false, true},
        {"2>>LASTTIME.TXT over a record", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string file = dir.path + "/LASTTIME.TXT";
        if (c.existing) {
            WriteFile(file, Old);
        }
        const int err = open(
            file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (c.append ? O_APPEND : O_TRUNC), 0644);
        ASSERT_GE(err, 0) << std::strerror(errno);
        const RunOptions options{.directory = dir.path};
        const int pid = StartDovrin(options, err);
        close(err);
        EXPECT_EQ(WaitDovrin(pid, options, 10), 1);
        const std::string log = ExpectedLog({FailureLine("LASTTIME.TXT"), ""});
        EXPECT_EQ(ReadFile(file), c.existing && c.append ? Old + log : log);
    }
    // Standard error closed (2>&-): the record takes descriptor 2, and is no standard error.
    TempDir dir;
    const std::string log = dir.path + "/log";
    const int err = OpenLog(log);
    const RunOptions options{.args = {"-c", "exec \"$0\" 2>&-", DOVRIN_BINARY},
                             .directory = dir.path,
                             .program = "/bin/sh"};
    const int pid = StartDovrin(options, err);
    close(err);
    EXPECT_EQ(WaitDovrin(pid, options, 10), 0);
    EXPECT_EQ(ReadFile(log), "");
    EXPECT_EQ(ReadFile(dir.path + "/LASTTIME.TXT").substr(0, Prefix.size()), Prefix);
}

// The run under strace, once strace has started it (strace starts children of its own first,
// to try what the kernel allows); 0 when none came within 10 s.
int TracedRun(int strace) {
    const std::string children =
        "/proc/" + std::to_string(strace) + "/task/" + std::to_string(strace) + "/children";
    const std::filesystem::path program = std::filesystem::canonical(DOVRIN_BINARY);
    for (int i = 0; i < 10000; ++i) {
        std::istringstream pids(ReadFile(children));
        for (int pid = 0; pids >> pid;) {
            std::error_code error;
            if (std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error) ==
                program) {
                return pid;
            }
        }
        usleep(1000);
    }
    return 0;
}

// Whether `pid` has a descriptor open on the file `inode`.
bool HoldsOpen(int pid, ino_t inode) {
    std::error_code error;
    for (const auto& entry :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        struct stat info {};
        if (stat(entry.path().c_str(), &info) == 0 && info.st_ino == inode) {
            return true;
        }
    }
    return false;
}

// Whether `pid` is inside a look at a name relative to its working directory: the look at the
// record's name, which strace holds back.
bool LooksUpAName(int pid) {
    std::istringstream call(ReadFile("/proc/" + std::to_string(pid) + "/syscall"));
    long number = -1;
    std::string first;
    call >> number >> first;
    return number == SYS_newfstatat &&
           static_cast<int>(std::strtoul(first.c_str(), nullptr, 0)) == AT_FDCWD;
}

// A log that strace shared with the run, without strace's own lines.
std::string WithoutStraceNotices(const std::string& log) {
    std::istringstream lines(log);
    std::string kept;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("/usr/bin/strace: ", 0) != 0) {
            kept += line + "\n";
        }
    }
    return kept;
}

// Polls `holds` every millisecond for up to 10 s.
bool Eventually(const std::function<bool()>& holds) {
    for (int i = 0; i < 10000; ++i) {
        if (holds()) {
            return true;
        }
        usleep(1000);
    }
    return false;
}

// Names changed while the run opens the record and before it looks at the name again: strace
// holds the open back once it has returned, and the look at the name before it starts, so the
// change lands between the calls every time. A link planted to another file (the victim) and
// taken away, or put back, around the open must not aim the run at that file: the file opened is
// written only when the name still names it and it has no other name. The test owns the victim,
// so the kernel's protected_hardlinks makes no difference.
TEST(Faults, NamesChangedAroundTheOpenNeverAimTheRunAtAnotherFile) {
    using Change = void (*)(const std::string& dir);
    const Change none = nullptr;
    struct Case {
        const char* name;
        bool planted; // LASTTIME.TXT a hard link to the victim; else a record of its own
        Change whileOpening;
        Change beforeTheName;
        int status;
        std::string left = ""; // in LASTTIME.TXT after a failure, "none" where there is none
    };
    const Case cases[] = {
        {"nothing changed", false, none, none, 0},
        {"the planted link removed while the record is opened", true,
         [](const std::string& dir) { unlink((dir + "/LASTTIME.TXT").c_str()); }, none, 1, "none"},
        {"the planted link removed during the open and planted again before the name is looked at",
         true, [](const std::string& dir) { unlink((dir + "/LASTTIME.TXT").c_str()); },
         [](const std::string& dir) {
             link((dir + "/victim").c_str(), (dir + "/LASTTIME.TXT").c_str());
         },
         1, "precious"},
        {"another file put in the planted link's place during the open", true,
         [](const std::string& dir) {
             WriteFile(dir + "/other", "other");
             rename((dir + "/other").c_str(), (dir + "/LASTTIME.TXT").c_str());
         },
         none, 1, "other"},
        {"a second name given to the record before its name is looked at", false, none,
         [](const std::string& dir) {
             link((dir + "/LASTTIME.TXT").c_str(), (dir + "/second").c_str());
         },
         1, Old},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string file = dir.path + "/LASTTIME.TXT";
        const std::string victim = dir.path + "/victim";
        WriteFile(victim, "precious");
        if (c.planted) {
            ASSERT_EQ(link(victim.c_str(), file.c_str()), 0) << std::strerror(errno);
        } else {
            WriteFile(file, Old);
        }
        struct stat opened {};
        ASSERT_EQ(stat(file.c_str(), &opened), 0);
        const std::string log = dir.path + "/log";
        const int err = OpenLog(log);
        const RunOptions options{.args = {"-o", dir.path + "/trace", "-P", "LASTTIME.TXT", "-e",
                                          "trace=openat,newfstatat", "-e",
                                          "inject=openat:delay_exit=1000000", "-e",
                                          "inject=newfstatat:delay_enter=1000000", DOVRIN_BINARY},
                                 .directory = dir.path,
                                 .program = "/usr/bin/strace"};
        const int strace = StartDovrin(options, err);
        close(err);
        const int run = TracedRun(strace);
        EXPECT_GT(run, 0) << "strace started no run";
        if (run > 0 && c.whileOpening != nullptr) {
            EXPECT_TRUE(Eventually([&] { return HoldsOpen(run, opened.st_ino); }))
                << "the run did not open the record";
            c.whileOpening(dir.path);
        }
        if (run > 0 && c.beforeTheName != nullptr) {
            EXPECT_TRUE(Eventually([&] { return LooksUpAName(run); }))
                << "the run did not look at the record's name";
            c.beforeTheName(dir.path);
        }
        EXPECT_EQ(WaitDovrin(strace, options, 30), c.status) << ReadFile(dir.path + "/trace");
        EXPECT_EQ(WithoutStraceNotices(ReadFile(log)),
                  c.status == 0 ? ExpectedLog({SuccessLine()})
                                : ExpectedLog({FailureLine("LASTTIME.TXT"), ""}));
        EXPECT_EQ(ReadFile(victim), "precious");
        if (c.status == 0) {
            EXPECT_EQ(ReadFile(file).substr(0, Prefix.size()), Prefix);
        } else {
            EXPECT_EQ(Exists(file) ? ReadFile(file) : "none", c.left);
        }
    }
}

// A record that another program holds a lease on is waited for, but not by opening its name
// again: a FIFO put in its place before that (here as the holder is told, while strace holds
// the run's next open of the name back) would keep a blocking open waiting for a reader for
// ever. It is refused at once, and left as it is.
TEST(Faults, AFifoPutInPlaceOfALeasedRecordIsNeverWaitedOn) {
    TempDir dir;
    const std::string file = dir.path + "/LASTTIME.TXT";
    WriteFile(file, Old);
    LeaseHolder holder(file, Holder::PutsAFifoInTheRecordsPlace);
    if (!holder.error.empty()) {
        GTEST_SKIP() << "the kernel gives no read lease on a file in " << dir.path << ": "
                     << holder.error;
    }
    const std::string log = dir.path + "/log";
    const int err = OpenLog(log);
    const RunOptions options{.args = {"-o", dir.path + "/trace", "-P", "LASTTIME.TXT", "-e",
                                      "trace=openat", "-e",
                                      "inject=openat:delay_enter=1000000:when=2", DOVRIN_BINARY},
                             .directory = dir.path,
                             .program = "/usr/bin/strace"};
    const int pid = StartDovrin(options, err);
    close(err);
    EXPECT_EQ(WaitDovrin(pid, options, 10), 1) << "-1: still waiting after 10 s";
    const std::string trace = ReadFile(dir.path + "/trace");
    EXPECT_NE(trace.find("EAGAIN"), std::string::npos) << trace;
    EXPECT_NE(trace.find("(DELAYED)"), std::string::npos) << trace;
    EXPECT_TRUE(holder.Told()) << "the holder was not told";
    EXPECT_EQ(WithoutStraceNotices(ReadFile(log)), ExpectedLog({FailureLine("LASTTIME.TXT"), ""}));
    struct stat info {};
    EXPECT_TRUE(lstat(file.c_str(), &info) == 0 && S_ISFIFO(info.st_mode));
}

TEST(Faults, ALinkedDirectoryInThePathStillWorks) {
    TempDir dir;
    const std::string real = Mkdir(dir.path + "/real");
    ASSERT_EQ(symlink("real", (dir.path + "/hub").c_str()), 0);
    const RunResult run = RunDovrin({.args = {"hub"}, .directory = dir.path});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.Row(MessageRow), SuccessLine());
    const std::string record = ReadFile(real + "/LASTTIME.TXT");
    EXPECT_EQ(record.size(), 64u);
    EXPECT_EQ(record.substr(0, Prefix.size()), Prefix);
}

// True while the run has not ended (it is not reaped).
bool StillRunning(int pid) {
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
}

// The time zone is loaded while the clock is shown, and loading it can stall (TZ naming a FIFO,
// a terminal, a slow file system). The old record stays untouched all that time: the file is
// opened only once the timestamp is made.
TEST(Faults, AStalledTimeZoneLeavesTheOldRecordUntouched) {
    TempDir dir;
    const std::string file = dir.path + "/LASTTIME.TXT";
    WriteFile(file, Old);
    const std::string zone = dir.path + "/zone";
    ASSERT_EQ(mkfifo(zone.c_str(), 0644), 0);
    const std::string log = dir.path + "/log";
    const int err = OpenLog(log);
    const RunOptions options{.directory = dir.path, .env = {"TZ=:" + zone}};
    const int pid = StartDovrin(options, err);
    close(err);

    // The banner is out, so the run is past its start; it then waits to read the zone.
    for (int i = 0; i < 5000 && ReadFile(log) != ExpectedLog({}); ++i) {
        usleep(1000);
    }
    EXPECT_EQ(ReadFile(log), ExpectedLog({}));
    usleep(300 * 1000);
    EXPECT_TRUE(StillRunning(pid)) << "the run did not wait for its time zone";
    EXPECT_EQ(ReadFile(file), Old);

    // Opening the FIFO lets the run go on. The C library cannot seek a FIFO, so it drops the
    // zone and the record is stamped in UTC; what matters here is that it is written only now.
    const int writer = open(zone.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0) << std::strerror(errno);
    const std::string berlin = ReadFile("/usr/share/zoneinfo/Europe/Berlin");
    EXPECT_EQ(write(writer, berlin.data(), berlin.size()), static_cast<ssize_t>(berlin.size()));
    close(writer);
    EXPECT_EQ(WaitDovrin(pid, options, 10), 0);
    EXPECT_EQ(ReadFile(log), ExpectedLog({SuccessLine()}));
    const std::string record = ReadFile(file);
    EXPECT_EQ(record.size(), 64u);
    EXPECT_NE(record, Old);
    EXPECT_EQ(record.substr(0, Prefix.size()), Prefix);
}

// Clocks that cannot give the 24-character text. libfaketime's offsets count from now, so each
// case names the moment and the offset is worked out from the test's own clock.
TEST(Faults, AClockThatCannotBeShownChangesNothing) {
    struct Case {
        const char* moment;
        long long seconds; // since the epoch
    };
    const Case cases[] = {
        {"June 999", -30628670400LL},
        {"June 10000", 253402300800LL + 180 * 86400LL},
        {"June 67528, which cut to 16 bits would pass for 1992", 2068824974400LL},
        {"a year that overflows an int once 1900 is added to tm_year", 67768000000000000LL},
        {"past what localtime_r can break down", 1LL << 62},
    };
    for (const Case& c : cases) {
        for (const bool existing : {false, true}) {
            SCOPED_TRACE(std::string(c.moment) + (existing ? ", over a record" : ", no file"));
            TempDir dir;
            const std::string file = dir.path + "/LASTTIME.TXT";
            if (existing) {
                WriteFile(file, Old);
            }
            const long long offset = c.seconds - static_cast<long long>(time(nullptr));
            std::string fake = std::to_string(offset);
            if (offset >= 0) {
                fake.insert(0, 1, '+');
            }
            ExpectFailure(RunDovrin({.directory = dir.path, .fakeTime = fake}), "LASTTIME.TXT");
            if (existing) {
                EXPECT_EQ(ReadFile(file), Old);
            } else {
                EXPECT_FALSE(Exists(file));
            }
        }
    }
}

// The stamp of a moment in UTC, and how far Asia/Kolkata is from it: 5:30 all year, so that the
// minutes tell a record stamped in the zone from one in UTC.
std::string UtcStamp(std::time_t at) {
    std::tm broken{};
    gmtime_r(&at, &broken);
    char text[32];
    std::strftime(text, sizeof text, "%a %b %d %H:%M:%S %Y", &broken);
    return std::string(text);
}
constexpr std::time_t Kolkata = 5 * 3600 + 30 * 60;

// Under a limit of 4 descriptors, standard input, output and error and one more, the record
// comes first: the run does without its second descriptor for the terminal, and the time zone
// and then the record each get the one left. On a terminal as to a log: status 0, and the record
// stamped in the zone, not in UTC.
TEST(Faults, FourDescriptorsAreEnoughForTheRecordOnATerminalAndToALog) {
    for (const ErrorTo errorTo : {ErrorTo::Terminal, ErrorTo::File}) {
        SCOPED_TRACE(errorTo == ErrorTo::Terminal ? "a terminal" : "a log");
        TempDir dir;
        const std::time_t before = std::time(nullptr);
        const RunResult run = RunDovrin({.args = {"--nofile=4", DOVRIN_BINARY},
                                         .directory = dir.path,
                                         .env = {"TZ=Asia/Kolkata"},
                                         .standardError = errorTo,
                                         .program = "/usr/bin/prlimit"});
        const std::time_t after = std::time(nullptr);
        EXPECT_EQ(run.status, 0);
        if (errorTo == ErrorTo::Terminal) {
            EXPECT_EQ(run.Row(MessageRow), SuccessLine());
            EXPECT_TRUE(run.raw.ends_with(SuccessLine() + "\r\n\x1b[0m"));
        } else {
            EXPECT_EQ(run.standardError, ExpectedLog({SuccessLine()}));
        }
        const std::string record = ReadFile(dir.path + "/LASTTIME.TXT");
        bool inZone = false;
        // time() may lag the clock the run reads by a tick: a second either side.
        for (std::time_t at = before - 1; at <= after + 1; ++at) {
            inZone = inZone || record == RecordOf(UtcStamp(at + Kolkata));
        }
        EXPECT_TRUE(inZone) << record;
    }
}

// A standard descriptor that the caller closed stays closed for the C library: the run's own
// descriptors for the terminal must not stand in for it. TZ=:/dev/stdin (or stdout) names the
// closed one, so the zone cannot be read and the record is stamped in UTC at once; had the
// terminal taken its number, the run would wait for what the user types and read it as a zone.
TEST(Faults, AClosedStandardDescriptorIsNotTheTerminalForTheZone) {
    struct Case {
        const char* closes; // the shell's redirection that closes it
        const char* zone;
    };
    const Case cases[] = {
        {"0<&-", "TZ=:/dev/stdin"},
        {"1>&-", "TZ=:/dev/stdout"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.closes);
        TempDir dir;
        const std::time_t before = std::time(nullptr);
        const RunResult run =
            RunDovrin({.args = {"-c", std::string("exec \"$0\" ") + c.closes, DOVRIN_BINARY},
                       .directory = dir.path,
                       .env = {c.zone},
                       .program = "/bin/sh"});
        const std::time_t after = std::time(nullptr);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.Row(MessageRow), SuccessLine());
        const std::string record = ReadFile(dir.path + "/LASTTIME.TXT");
        bool inUtc = false;
        for (std::time_t at = before - 1; at <= after + 1; ++at) {
            inUtc = inUtc || record == RecordOf(UtcStamp(at));
        }
        EXPECT_TRUE(inUtc) << record;
    }
}

// Under a memory limit just above what the program needs to start, the C library cannot load
// the zone and drops it: the README and the manual say so, with the figures measured here. Swept
// from where the program cannot start to where it keeps the zone, every run is one of: not
// started, nothing written; a whole record stamped in the zone or in UTC, status 0; a failure
// with nothing written. Asia/Kolkata is 5:30 from UTC all year, so the minutes tell them apart.
// Not in the sanitized suites, rather than skipped there (a skip fails a run as root): a
// sanitizer's own run-time dies under such limits, before the program. The g++ suite has it.
#if !DOVRIN_SANITIZED
TEST(Faults, AMemoryLimitDropsTheZoneOrStopsTheRunButNeverLies) {
    struct Sweep {
        const char* limit;
        long from;
        long to;
        long step;
        long ample; // far more than a run needs: the zone is kept
    };
    // As measured for the README: --as from about 2.47 MB, --data from about 125 KB.
    const Sweep sweeps[] = {{"--as", 2'300'000, 2'800'000, 16'000, 256'000'000},
                            {"--data", 64'000, 400'000, 8'000, 64'000'000}};
    for (const Sweep& sweep : sweeps) {
        int inUtc = 0;
        int inZone = 0;
        std::vector<long> limits;
        for (long limit = sweep.from; limit <= sweep.to; limit += sweep.step) {
            limits.push_back(limit);
        }
        limits.push_back(sweep.ample);
        bool amplyInZone = false;
        for (const long limit : limits) {
            const std::string shown = std::string(sweep.limit) + "=" + std::to_string(limit);
            TempDir dir;
            const std::string file = dir.path + "/LASTTIME.TXT";
            const std::time_t before = std::time(nullptr);
            const RunResult run = RunDovrin({.args = {shown, DOVRIN_BINARY},
                                             .directory = dir.path,
                                             .env = {"TZ=Asia/Kolkata"},
                                             .program = "/usr/bin/prlimit"});
            const std::time_t after = std::time(nullptr);
            if (run.status != 0) {
                // 127: prlimit could not start it; 1: it could not read the clock.
                EXPECT_TRUE(run.status == 127 || run.status == 1) << shown << ": " << run.status;
                EXPECT_FALSE(Exists(file)) << shown;
                continue;
            }
            const std::string record = ReadFile(file);
            bool utc = false;
            bool zone = false;
            // time() may lag the clock the run reads by a tick: a second either side.
            for (std::time_t at = before - 1; at <= after + 1; ++at) {
                utc = utc || record == RecordOf(UtcStamp(at));
                zone = zone || record == RecordOf(UtcStamp(at + Kolkata));
            }
            EXPECT_TRUE(utc || zone) << shown << ": " << record;
            inUtc += utc ? 1 : 0;
            inZone += zone ? 1 : 0;
            amplyInZone = limit == sweep.ample && zone;
        }
        // With room to spare the zone is kept, so the sweep's runs were the program's own.
        EXPECT_TRUE(amplyInZone) << sweep.limit;
        std::printf("%s: %d runs in UTC, %d in the zone\n", sweep.limit, inUtc, inZone);
    }
}
#endif

} // namespace
