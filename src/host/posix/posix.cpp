// The POSIX host: local time from one clock reading, the record file rewritten in place and
// committed with fsync, and standard error for the console. The signals that end or stop the
// run are signals.cpp's.
#include "host/host.h"
#include "host/posix/clock.h"
#include "host/posix/output.h"
#include "host/posix/signals.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <limits>
#include <string_view>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What each "\" of the run's paths stands for here.
constexpr char Separator = '/';

int ArgumentCount = 0;
char** Arguments = nullptr;

// Whether standard error is a terminal, as the console found it; only a file that is not one can
// be the record itself.
bool ErrorIsTerminal = false;
// Whether the open record is a regular file: only a file that is not (a device, a FIFO) may
// answer a sync with EINVAL.
bool RecordIsRegular = false;

constexpr int RecordFlags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC;

// The record file that another program holds a lease on (a file server's opportunistic lock):
// an open that may block waits until the holder lets go, or until the kernel breaks the lease
// (/proc/sys/fs/lease-break-time). The name is not opened again for that wait, since a FIFO put
// in its place meanwhile would keep a blocking open waiting for a reader for ever: the file
// itself is, through a descriptor of its own that O_PATH gives without breaking the lease.
// Where there is no O_PATH there are no leases either, and the open stays a failure.
int OpenLeased(const char* name) {
#ifdef O_PATH
    int path = -1;
    do {
        path = open(name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
    } while (path < 0 && errno == EINTR);
    if (path < 0) {
        return -1;
    }
    int fd = -1;
    struct stat info {};
    if (fstat(path, &info) == 0 && S_ISREG(info.st_mode)) {
        constexpr std::string_view Folder = "/proc/self/fd/";
        char self[Folder.size() + std::numeric_limits<int>::digits10 + 2] = {};
        Folder.copy(self, Folder.size());
        // Room for every int, and the NUL the initialiser left after it.
        std::to_chars(self + Folder.size(), self + sizeof self - 1, path);
        do {
            fd = open(self, O_WRONLY | O_CLOEXEC);
        } while (fd < 0 && errno == EINTR);
    }
    close(path);
    return fd;
#else
    static_cast<void>(name);
    return -1;
#endif
}

// A FIFO without a reader is refused at once (ENXIO) instead of waited on; a lease is waited for.
int OpenRecord(const char* name) {
    int fd = -1;
    do {
        fd = open(name, RecordFlags | O_NONBLOCK, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0 && (errno == EWOULDBLOCK || errno == EAGAIN)) {
        return OpenLeased(name);
    }
    return fd;
}

// Whether the open file `opened` is the file `name` names now, by that name alone. A second name
// means another file written through it: a link planted by whoever can write the directory would
// aim the run at that file. Looked at on the open file and again by the name, no link followed,
// so that a planted link removed (or put back) around the open is seen: once both agree, the
// file's one name is the one the user gave, whatever is done to names afterwards. Linux lowers
// the count of links a moment before the name it removes leaves its cache of names, so a look
// that lands in that moment, while the planted link is being removed, still passes: rare
// against a loop that links and unlinks, but not never, and no look at a name can avoid it.
bool HasOnlyThisName(const char* name, const struct stat& opened) {
    struct stat named {};
    return opened.st_nlink <= 1 && fstatat(AT_FDCWD, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           named.st_dev == opened.st_dev && named.st_ino == opened.st_ino && named.st_nlink <= 1;
}

// Whether standard error is the record itself (`dovrin 2>LASTTIME.TXT`): the console's lines and
// the record would be written over each other. A terminal never is, and costs no look. Where
// the record has descriptor 2, standard error was closed and the record took its number.
bool IsStandardError(int fd, const struct stat& opened) {
    if (ErrorIsTerminal || fd == STDERR_FILENO) {
        return false;
    }
    struct stat error {};
    return fstat(STDERR_FILENO, &error) == 0 && error.st_dev == opened.st_dev &&
           error.st_ino == opened.st_ino;
}

} // namespace

void HostStart(int argc, char** argv) {
    ArgumentCount = argc;
    Arguments = argv;
    IgnoreOutputSignals();
}

HostTail HostCommandTail() {
    // The shell has split the line; its users give --help and --version.
    if (ArgumentCount < 2) {
        return {.pieces = {}, .hostSplit = true, .longOptions = true};
    }
    return {.pieces = {Arguments + 1, static_cast<std::size_t>(ArgumentCount - 1)},
            .hostSplit = true,
            .longOptions = true};
}

bool HostReadClock(HostClockReading* reading) {
    timespec now{};
    return clock_gettime(CLOCK_REALTIME, &now) == 0 && LocalReading(now, reading);
}

char HostPathSeparator() {
    return Separator;
}

bool HostCreateFile(const char* path, HostFile* file) {
    // The run's paths use "\", which stands for this host's separator. They are far shorter than
    // the system's own limit, which bounds the copy.
    char name[PATH_MAX];
    std::size_t length = 0;
    for (; path[length] != '\0'; ++length) {
        if (length + 1 == sizeof name) {
            return false; // open() would refuse it too (ENAMETOOLONG)
        }
        name[length] = path[length] == '\\' ? Separator : path[length];
    }
    name[length] = '\0';
    // No O_TRUNC: the record is written over the old one and cut afterwards.
    const int fd = OpenRecord(name);
    if (fd < 0) {
        return false;
    }
    // Refused, closed untouched. The look at the open file gives the size too, which tells the cut
    // whether there is anything to cut; only a regular file has one (a FIFO, a terminal or a
    // device has no length to cut).
    struct stat info {};
    if (fstat(fd, &info) != 0 || !HasOnlyThisName(name, info) || IsStandardError(fd, info)) {
        close(fd);
        return false;
    }
    RecordIsRegular = S_ISREG(info.st_mode);
    file->handle = fd;
    file->size = RecordIsRegular ? static_cast<std::uint64_t>(info.st_size) : 0;
    return true;
}

bool HostWriteFile(HostFile file, const char* bytes, std::size_t size) {
    // A file-size limit would cut the write short and leave the new record's start over the old
    // one's end: refuse it whole, so the old record stays as it was. The write is at offset 0.
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        limit.rlim_cur < size) {
        return false;
    }
    ssize_t written = -1;
    do {
        written = write(static_cast<int>(file.handle), bytes, size);
    } while (written < 0 && errno == EINTR);
    return written >= 0 && static_cast<std::size_t>(written) == size;
}

bool HostCutFile(HostFile file, std::size_t size) {
    // The size the file had when it was opened: one no longer than the record needs no cut.
    if (file.size <= size) {
        return true;
    }
    int result = -1;
    do {
        result = ftruncate(static_cast<int>(file.handle), static_cast<off_t>(size));
    } while (result < 0 && errno == EINTR);
    return result == 0;
}

bool HostCloseFile(HostFile file) {
    // A special file such as /dev/null cannot be synced; that is no failure. A regular file
    // that cannot be synced is: its data would not be known to be on the disk.
    const int fd = static_cast<int>(file.handle);
    const bool synced = fsync(fd) == 0 || (errno == EINVAL && !RecordIsRegular);
    const bool closed = close(fd) == 0;
    return synced && closed;
}

bool HostWriteOutput(const char* bytes, std::size_t size) {
    return WriteAll(STDOUT_FILENO, bytes, size);
}

HostConsole HostOpenConsole() {
    // TERM and NO_COLOR speak only of a terminal: for a log they are not looked up.
    const bool terminal = isatty(STDERR_FILENO) == 1;
    ErrorIsTerminal = terminal;
    return {.kind = terminal ? HostConsoleKind::Terminal : HostConsoleKind::Log,
            .cellAttribute = 0x07,
            .term = terminal ? std::getenv("TERM") : nullptr,
            .noColor = terminal ? std::getenv("NO_COLOR") : nullptr};
}

void HostWriteConsole(const char* bytes, std::size_t size) {
    // Where it cannot go, there is nowhere to show it: the console has no failure path.
    OutputBegins(bytes, size);
    static_cast<void>(WriteAll(STDERR_FILENO, bytes, size));
    OutputEnded();
}

void HostSetConsoleAttribute(std::uint8_t /*attribute*/) {} // a terminal takes sequences

void HostEndProcess(int status) {
    _exit(status);
}
