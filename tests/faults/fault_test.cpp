// Real faults of a real file system, made for each test in a private mount namespace: status 0
// and "Successful!" only when the 64 bytes are on the disk, otherwise the one failure report.
#include "expected.h"
#include "harness.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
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

#define MAKE_FAULT(mount) ASSERT_EQ((mount).error, "") << "cannot make this fault"

const std::string Prefix = "Last successful transfer with hub : ";

std::string Mkdir(const std::string& path, mode_t mode = 0755) {
    EXPECT_EQ(mkdir(path.c_str(), mode), 0) << path << ": " << std::strerror(errno);
    EXPECT_EQ(chmod(path.c_str(), mode), 0); // past the umask
    return path;
}

void ExpectFailure(const RunResult& run, const std::string& shownPath) {
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.Row(2), FailureLine(shownPath));
    EXPECT_TRUE(run.At(2, 0).blink && run.At(2, 0).foreground == 9);
    EXPECT_EQ(run.Row(3), "");
    EXPECT_EQ(run.bells, 1);
    EXPECT_EQ(run.raw.find(SuccessLine()), std::string::npos);
    EXPECT_EQ(run.standardOutput, "");
}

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
    ExpectFailure(run, "full\\LASTTIME.TXT");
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
    ExpectFailure(run, "full\\LASTTIME.TXT");
    EXPECT_FALSE(Exists(full + "/LASTTIME.TXT"));
}

TEST(Faults, AWriteThatStoresFewerBytesIsAFailure) {
    for (const long limit : {10L, 63L}) {
        TempDir dir;
        const RunResult run = RunDovrin({.directory = dir.path, .fileSizeLimit = limit});
        ExpectFailure(run, "LASTTIME.TXT");
        const std::string left = ReadFile(dir.path + "/LASTTIME.TXT");
        EXPECT_EQ(left.size(), static_cast<std::size_t>(limit));
        EXPECT_EQ(left.substr(0, 10), Prefix.substr(0, 10));
    }
}

const std::string Old = "Last successful transfer with hub : Tue Mar 03 09:05:07 1992\r\n\r\n";

TEST(Faults, AReadOnlyFileKeepsItsContent) {
    TempDir dir;
    const std::string file = dir.path + "/LASTTIME.TXT";
    WriteFile(file, Old);
    Mount readOnly(file);
    MAKE_FAULT(readOnly);
    ExpectFailure(RunDovrin({.directory = dir.path}), "LASTTIME.TXT");
    EXPECT_EQ(ReadFile(file), Old);
}

// Root passes every permission check, so as root the permission faults run the program as
// nobody, from a copy that nobody can reach; anyone else is unprivileged already.
constexpr int Nobody = 65534;
const int Unprivileged = geteuid() == 0 ? Nobody : -1;

#define REQUIRE_PERMISSIONS()                                                                      \
    ASSERT_FALSE(InUserNamespace) << "cannot make this fault in the user namespace an earlier "    \
                                     "test entered: run each test in a process of its own, as "    \
                                     "ctest does"

std::string CopyForNobody(const std::string& dir) {
    const std::string copy = Mkdir(dir + "/bin") + "/dovrin";
    std::filesystem::copy_file(DOVRIN_BINARY, copy);
    chmod(copy.c_str(), 0755);
    return copy;
}

TEST(Faults, AFileNobodyMayWriteKeepsItsContent) {
    REQUIRE_PERMISSIONS();
    TempDir dir;
    chmod(dir.path.c_str(), 0755);
    const std::string work = Mkdir(dir.path + "/work", 0777);
    const std::string file = work + "/LASTTIME.TXT";
    WriteFile(file, Old);
    chmod(file.c_str(), 0444);
    const RunResult run =
        RunDovrin({.directory = work, .uid = Unprivileged, .program = CopyForNobody(dir.path)});
    ExpectFailure(run, "LASTTIME.TXT");
    EXPECT_EQ(ReadFile(file), Old);
}

TEST(Faults, AReadOnlyDirectoryGetsNothing) {
    TempDir dir;
    const std::string locked = Mkdir(dir.path + "/locked");
    Mount readOnly(locked);
    MAKE_FAULT(readOnly);
    ExpectFailure(RunDovrin({.args = {"locked"}, .directory = dir.path}), "locked\\LASTTIME.TXT");
    EXPECT_FALSE(Exists(locked + "/LASTTIME.TXT"));
}

TEST(Faults, ADirectoryNobodyMayWriteGetsNothing) {
    REQUIRE_PERMISSIONS();
    TempDir dir;
    chmod(dir.path.c_str(), 0755);
    const std::string locked = Mkdir(dir.path + "/locked", 0555);
    const RunResult run = RunDovrin({.args = {"locked"},
                                     .directory = dir.path,
                                     .uid = Unprivileged,
                                     .program = CopyForNobody(dir.path)});
    ExpectFailure(run, "locked\\LASTTIME.TXT");
    EXPECT_FALSE(Exists(locked + "/LASTTIME.TXT"));
}

TEST(Faults, ADirectoryNamedLikeTheFileIsLeftAsItWas) {
    TempDir dir;
    const std::string blocker = Mkdir(dir.path + "/LASTTIME.TXT");
    WriteFile(blocker + "/inside", "kept");
    ExpectFailure(RunDovrin({.directory = dir.path}), "LASTTIME.TXT");
    EXPECT_EQ(ReadFile(blocker + "/inside"), "kept");
    EXPECT_EQ(std::filesystem::directory_entry(blocker).is_directory(), true);
}

TEST(Faults, AMissingDirectoryGetsNothing) {
    TempDir dir;
    ExpectFailure(RunDovrin({.args = {"none\\deeper"}, .directory = dir.path}),
                  "none\\deeper\\LASTTIME.TXT");
    EXPECT_FALSE(Exists(dir.path + "/none"));
}

TEST(Faults, SpecialFiles) {
    // A link named like the file is never followed: it and what it points at stay as they were.
    TempDir dir;
    const std::string link = dir.path + "/LASTTIME.TXT";
    for (const char* target : {"/dev/full", "/dev/null"}) {
        ASSERT_EQ(symlink(target, link.c_str()), 0);
        ExpectFailure(RunDovrin({.directory = dir.path}), "LASTTIME.TXT");
        char aim[64] = {};
        EXPECT_GT(readlink(link.c_str(), aim, sizeof aim - 1), 0);
        EXPECT_STREQ(aim, target);
        ASSERT_EQ(unlink(link.c_str()), 0);
    }

    // A device of its own, with no length to cut and nothing to sync, is no failure.
    ASSERT_EQ(mknod(link.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0) << std::strerror(errno);
    const RunResult run = RunDovrin({.directory = dir.path});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.Row(2), SuccessLine());
}

// Close means on the disk: the record is written over the old one, cut to its size, synced and
// closed, and success is shown only after that. strace shows the calls the program made, in
// order.
TEST(Durability, TheRecordIsCutAndSyncedBeforeItIsClosed) {
    TempDir dir;
    Mkdir(dir.path + "/out");
    const std::string trace = dir.path + "/trace";
    const RunResult run =
        RunDovrin({.args = {"-o", trace, "-s", "256", "-e",
                            "trace=openat,write,ftruncate,fsync,close", DOVRIN_BINARY, "out"},
                   .directory = dir.path,
                   .program = "/usr/bin/strace"});
    ASSERT_EQ(run.status, 0);
    const std::vector<std::string> lines = TraceLines(trace);
    const std::size_t open = FindCall(lines, "openat(AT_FDCWD, \"out/LASTTIME.TXT\", ", "");
    ASSERT_LT(open, lines.size()) << ReadFile(trace);
    const std::string file = std::to_string(Returned(lines[open]));
    const std::string steps[][3] = {
        {"write(" + file + ", \"" + Prefix, "", " = 64"},
        {"ftruncate(" + file + ", 64)", "", " = 0"},
        {"fsync(" + file + ")", "", " = 0"},
        {"close(" + file + ")", "", " = 0"},
        {"write(2, ", SuccessLine(), ""},
    };
    std::size_t at = open;
    for (const auto& step : steps) {
        at = FindCall(lines, step[0], step[1], at + 1);
        ASSERT_LT(at, lines.size()) << step[0] << " is missing or out of order in\n"
                                    << ReadFile(trace);
        EXPECT_TRUE(lines[at].ends_with(step[2])) << lines[at];
    }
}

} // namespace
