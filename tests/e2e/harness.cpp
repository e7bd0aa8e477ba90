#include "harness.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <grp.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int Rows = 25;
constexpr int Columns = 80;

std::vector<std::string> Environment(const RunOptions& options) {
    std::vector<std::string> env = {"PATH=/usr/bin:/bin", "TERM=xterm", "TZ=Europe/Berlin"};
    if (!options.fakeTime.empty()) {
        env.push_back(std::string("LD_PRELOAD=") + DOVRIN_FAKETIME_LIBRARY);
        env.push_back("FAKETIME=" + options.fakeTime);
        env.push_back("FAKETIME_DONT_FAKE_MONOTONIC=1");
    }
    for (const char* passed : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
        if (const char* value = std::getenv(passed)) {
            env.push_back(std::string(passed) + "=" + value);
        }
    }
    for (const std::string& entry : options.env) {
        const std::string name = entry.substr(0, entry.find('=') + 1);
        std::erase_if(env, [&](const std::string& e) { return e.rfind(name, 0) == 0; });
        env.push_back(entry);
    }
    return env;
}

// What the child needs, made before the fork: after it, only system calls.
struct Launch {
    std::vector<std::string> args;
    std::vector<std::string> env;
    std::vector<char*> argv;
    std::vector<char*> envp;
};

void Prepare(const RunOptions& options, Launch& launch) {
    launch.args = {options.program};
    launch.args.insert(launch.args.end(), options.args.begin(), options.args.end());
    launch.env = Environment(options);
    for (std::string& arg : launch.args) {
        launch.argv.push_back(arg.data());
    }
    launch.argv.push_back(nullptr);
    for (std::string& entry : launch.env) {
        launch.envp.push_back(entry.data());
    }
    launch.envp.push_back(nullptr);
}

// In the child, after the fork: never returns.
[[noreturn]] void Exec(const RunOptions& options, const Launch& launch, const std::string& outPath,
                       const std::string& errPath) {
    if (chdir(options.directory.c_str()) != 0) {
        _exit(120);
    }
    const int out = open(outPath.c_str(), O_WRONLY | O_TRUNC);
    if (out < 0 || dup2(out, STDOUT_FILENO) < 0) {
        _exit(121);
    }
    if (!errPath.empty()) {
        const int err = open(errPath.c_str(), O_WRONLY | O_TRUNC);
        const int in = open("/dev/null", O_RDONLY);
        if (err < 0 || in < 0 || dup2(err, STDERR_FILENO) < 0 || dup2(in, STDIN_FILENO) < 0) {
            _exit(122);
        }
    }
    if (options.fileSizeLimit >= 0) {
        const rlimit limit{static_cast<rlim_t>(options.fileSizeLimit),
                           static_cast<rlim_t>(options.fileSizeLimit)};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            _exit(123);
        }
    }
    if (options.uid >= 0) {
        if (setgroups(0, nullptr) != 0 || setgid(options.uid) != 0 || setuid(options.uid) != 0) {
            _exit(124);
        }
    }
    // As a shell starts it: a test runner that ignores these would hide a run they kill.
    signal(SIGPIPE, SIG_DFL);
    signal(SIGXFSZ, SIG_DFL);
    execve(launch.argv[0], launch.argv.data(), launch.envp.data());
    _exit(125);
}

// libfaketime leaves its shared memory behind when the process ends without running destructors,
// as _exit does.
void RemoveFakeTimeLeftovers(const RunOptions& options, pid_t pid) {
    if (!options.fakeTime.empty()) {
        unlink(("/dev/shm/faketime_shm_" + std::to_string(pid)).c_str());
        unlink(("/dev/shm/sem.faketime_sem_" + std::to_string(pid)).c_str());
    }
}

int Status(int waitStatus) {
    if (WIFEXITED(waitStatus)) {
        return WEXITSTATUS(waitStatus);
    }
    return WIFSIGNALED(waitStatus) ? 128 + WTERMSIG(waitStatus) : -1;
}

std::string TempFile() {
    char name[] = "/tmp/dovrin-e2e-XXXXXX";
    const int fd = mkstemp(name);
    if (fd >= 0) {
        close(fd);
        chmod(name, 0666); // also writable by a run as another user
    }
    return name;
}

int CountBell(void* user) {
    ++*static_cast<int*>(user);
    return 1;
}

int Color(const VTermColor& color, bool isDefault) {
    if (isDefault) {
        return -1;
    }
    return VTERM_COLOR_IS_INDEXED(&color) ? color.indexed.idx : -2;
}

} // namespace

void ReadScreen(RunResult& result) {
    VTerm* vt = vterm_new(Rows, Columns);
    vterm_set_utf8(vt, 1);
    VTermScreen* screen = vterm_obtain_screen(vt);
    VTermScreenCallbacks callbacks{};
    callbacks.bell = CountBell;
    vterm_screen_set_callbacks(screen, &callbacks, &result.bells);
    vterm_screen_reset(screen, 1);
    vterm_input_write(vt, result.raw.data(), result.raw.size());
    vterm_screen_flush_damage(screen);
    result.screen.assign(Rows, std::vector<Cell>(Columns));
    for (int row = 0; row < Rows; ++row) {
        for (int column = 0; column < Columns; ++column) {
            VTermScreenCell cell{};
            vterm_screen_get_cell(screen, VTermPos{row, column}, &cell);
            Cell& out = result.screen[row][column];
            for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) {
                const uint32_t c = cell.chars[i];
                if (c < 0x80) {
                    out.text += static_cast<char>(c);
                } else if (c < 0x800) {
                    out.text += static_cast<char>(0xC0 | (c >> 6));
                    out.text += static_cast<char>(0x80 | (c & 0x3F));
                } else {
                    out.text += static_cast<char>(0xE0 | (c >> 12));
                    out.text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                    out.text += static_cast<char>(0x80 | (c & 0x3F));
                }
            }
            out.foreground = Color(cell.fg, VTERM_COLOR_IS_DEFAULT_FG(&cell.fg));
            out.background = Color(cell.bg, VTERM_COLOR_IS_DEFAULT_BG(&cell.bg));
            out.bold = cell.attrs.bold != 0;
            out.blink = cell.attrs.blink != 0;
        }
    }
    vterm_free(vt);
}

std::string RunResult::Row(int row) const {
    std::string text;
    for (const Cell& cell : screen[row]) {
        text += cell.text.empty() ? " " : cell.text;
    }
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

RunResult RunDovrin(const RunOptions& options) {
    RunResult result;
    const std::string outPath = TempFile();
    const std::string errPath = options.terminal ? std::string() : TempFile();
    Launch launch;
    Prepare(options, launch);
    int status = 0;
    if (options.terminal) {
        termios raw{};
        cfmakeraw(&raw);
        winsize size{};
        size.ws_row = Rows;
        size.ws_col = Columns;
        int master = -1;
        const pid_t pid = forkpty(&master, nullptr, &raw, &size);
        if (pid == 0) {
            Exec(options, launch, outPath, errPath);
        }
        EXPECT_GT(pid, 0) << "forkpty: " << std::strerror(errno);
        char buffer[4096];
        for (;;) {
            const ssize_t got = read(master, buffer, sizeof buffer);
            if (got > 0) {
                result.raw.append(buffer, static_cast<std::size_t>(got));
            } else if (got < 0 && errno == EINTR) {
                continue;
            } else {
                break; // EIO once the child and its terminal are gone
            }
        }
        close(master);
        waitpid(pid, &status, 0);
        RemoveFakeTimeLeftovers(options, pid);
    } else {
        const pid_t pid = fork();
        if (pid == 0) {
            setsid();
            Exec(options, launch, outPath, errPath);
        }
        waitpid(pid, &status, 0);
        RemoveFakeTimeLeftovers(options, pid);
        result.standardError = ReadFile(errPath);
        unlink(errPath.c_str());
    }
    result.status = Status(status);
    result.standardOutput = ReadFile(outPath);
    unlink(outPath.c_str());
    ReadScreen(result);
    return result;
}

int StartDovrin(const RunOptions& options, int errorFd) {
    Launch launch;
    Prepare(options, launch);
    const pid_t pid = fork();
    if (pid == 0) {
        setsid();
        const int in = open("/dev/null", O_RDONLY);
        if (in < 0 || dup2(in, STDIN_FILENO) < 0 || dup2(errorFd, STDERR_FILENO) < 0) {
            _exit(122);
        }
        Exec(options, launch, "/dev/null", std::string());
    }
    EXPECT_GT(pid, 0) << "fork: " << std::strerror(errno);
    return pid;
}

int WaitDovrin(int pid, const RunOptions& options, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    pid_t ended = 0;
    while ((ended = waitpid(pid, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() < deadline) {
        usleep(100);
    }
    const bool timedOut = ended == 0;
    if (timedOut) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    RemoveFakeTimeLeftovers(options, pid);
    return timedOut ? -1 : Status(status);
}

TempDir::TempDir() {
    char name[] = "/tmp/dovrin-dir-XXXXXX";
    path = mkdtemp(name) != nullptr ? name : "";
    EXPECT_FALSE(path.empty()) << "mkdtemp: " << std::strerror(errno);
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void WriteFile(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

bool Exists(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}
