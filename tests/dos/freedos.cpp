#include "freedos.h"

#include "harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string Quoted(const fs::path& path) {
    std::string quoted = path.string();
    quoted.insert(quoted.begin(), '\'');
    quoted.push_back('\'');
    return quoted;
}

// Runs a shell command; its output goes to `log`.
bool Shell(const std::string& command, const fs::path& log) {
    return std::system((command + " >>" + Quoted(log) + " 2>&1").c_str()) == 0;
}

std::string DosLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\r\n";
    }
    return text;
}

// Fills an image from a directory of files, through mtools.
bool Fill(const fs::path& image, const fs::path& from, const fs::path& log) {
    if (fs::is_empty(from)) {
        return true;
    }
    return Shell(DOVRIN_MCOPY " -s -i " + Quoted(image) + " " + Quoted(from) + "/* ::/", log);
}

void Stage(const fs::path& directory, const std::map<std::string, std::string>& files) {
    fs::create_directories(directory);
    for (const auto& [path, content] : files) {
        fs::create_directories((directory / path).parent_path());
        WriteFile((directory / path).string(), content);
    }
}

// QEMU's human monitor on a Unix socket: each command is answered up to its next prompt.
struct Monitor {
    int socket = -1;

    ~Monitor() {
        if (socket >= 0) {
            close(socket);
        }
    }

    bool Connect(const fs::path& path) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (path.string().size() >= sizeof address.sun_path) {
            return false;
        }
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (socket >= 0 &&
            connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            return Command("");
        }
        if (socket >= 0) {
            close(socket);
        }
        socket = -1;
        return false;
    }

    // False once QEMU has gone, or after 10 s without its prompt.
    bool Command(const std::string& command) {
        if (!command.empty()) {
            const std::string line = command + "\n";
            if (send(socket, line.data(), line.size(), MSG_NOSIGNAL) != ssize_t(line.size())) {
                return false;
            }
        }
        std::string reply;
        while (reply.find("(qemu) ") == std::string::npos) {
            pollfd ready{socket, POLLIN, 0};
            char buffer[4096];
            if (poll(&ready, 1, 10000) <= 0) {
                return false;
            }
            const ssize_t got = read(socket, buffer, sizeof buffer);
            if (got <= 0) {
                return false;
            }
            reply.append(buffer, std::size_t(got));
        }
        return true;
    }
};

// Answers DOS's prompts for a key (Boot::answer) until QEMU ends; returns the keys sent.
int AnswerPrompts(const fs::path& socket, const fs::path& dir, const std::string& answer,
                  const std::atomic<bool>& ended) {
    Monitor monitor;
    while (!ended && !monitor.Connect(socket)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const fs::path cells = dir / "cells.bin";
    const fs::path cursor = dir / "cursor.bin";
    std::string answered;
    int keys = 0;
    while (!ended && monitor.socket >= 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!monitor.Command("pmemsave 0xb8000 4000 \"" + cells.string() + "\"") ||
            !monitor.Command("pmemsave 0x450 2 \"" + cursor.string() + "\"")) {
            break;
        }
        const std::string screen = ReadFile(cells.string());
        const std::string at = ReadFile(cursor.string()); // column, row
        if (screen.size() != 4000 || at.size() != 2 || at[0] != 0 || at[1] == 0 ||
            screen + at == answered) {
            continue;
        }
        const int row = static_cast<unsigned char>(at[1]) - 1;
        std::string text;
        for (int column = 0; column < 80 && row < 25; ++column) {
            text += screen[std::size_t(row * 80 + column) * 2];
        }
        text.erase(text.find_last_not_of(' ') + 1);
        if (text == answer) {
            if (!monitor.Command("sendkey ret")) {
                break;
            }
            answered = screen + at;
            ++keys;
        }
    }
    return keys;
}

Booted BootOne(const Boot& boot, const fs::path& floppy, const fs::path& root) {
    Booted booted;
    const fs::path dir = root / boot.name;
    fs::create_directories(dir);
    const fs::path log = dir / "prepare.log";
    booted.image = dir / "a.img";
    booted.a = dir / "a";
    booted.b = dir / "b";

    std::map<std::string, std::string> files = boot.files;
    std::vector<std::string> config = {"SWITCHES=/N /F", "FILES=20", "BUFFERS=20"};
    config.insert(config.end(), boot.config.begin(), boot.config.end());
    config.push_back("SHELL=A:\\COMMAND.COM /E:512 /P");
    files["CONFIG.SYS"] = DosLines(config);
    std::vector<std::string> batch = {"@ECHO OFF", "A:\\SCREEN HOOK"};
    batch.insert(batch.end(), boot.batch.begin(), boot.batch.end());
    batch.push_back("A:\\CELLS /Q 3");
    files["AUTOEXEC.BAT"] = DosLines(batch);
    Stage(dir / "stage-a", files);
    for (const std::string& directory : boot.directories) {
        fs::create_directories(dir / "stage-a" / directory);
    }
    fs::copy_file(fs::path(DOVRIN_DOS_BUILD) / "DOVRIN.EXE", dir / "stage-a" / "DOVRIN.EXE");
    fs::copy_file(fs::path(DOVRIN_DOS_BUILD) / "SCREEN.EXE", dir / "stage-a" / "SCREEN.EXE");
    fs::copy_file(fs::path(DOVRIN_DOS_BUILD) / "CELLS.COM", dir / "stage-a" / "CELLS.COM");

    // The floppy as it came, never changed: the test works on a copy.
    fs::copy_file(floppy, booted.image);
    fs::permissions(booted.image, fs::perms::owner_write, fs::perm_options::add);
    bool ready =
        Shell(DOVRIN_MDEL " -i " + Quoted(booted.image) + " ::AUTOEXEC.BAT ::CONFIG.SYS", log) &&
        Fill(booted.image, dir / "stage-a", log);
    for (const auto& [path, flags] : boot.attributes) {
        ready = ready && Shell(DOVRIN_MATTRIB " -i " + Quoted(booted.image) + " " + flags +
                                   " '::" + path + "'",
                               log);
    }
    std::string second;
    if (boot.second == SecondDrive::WriteProtected) {
        const fs::path image = dir / "b.img";
        Stage(dir / "stage-b", boot.secondFiles);
        ready = ready && Shell(DOVRIN_MKFS_FAT " -C -F 12 " + Quoted(image) + " 1440", log) &&
                Fill(image, dir / "stage-b", log);
        second = " -drive file=" + image.string() + ",if=floppy,index=1,format=raw,readonly=on";
    } else if (boot.second == SecondDrive::Empty) {
        second = " -drive if=floppy,index=1";
    }
    if (!ready) {
        booted.log = ReadFile(log.string());
        return booted;
    }

    // Software emulation: with KVM this boot hangs. The machine's clock counts instructions,
    // 2^7 ns each, and an idle CPU skips to its next timer at once: the RTC and the BIOS ticks
    // that DOS keeps the time in read the same at each step of the batch however slow the
    // host, and a loaded machine never carries a run past the second its batch set. At 2^7
    // the longest stretch from a setting of the clock to a reading takes under 0.1 s of it (at
    // 2^9, more than the half second the batches leave); at 2^5 the empty and write-protected
    // drives' waits take seconds more. The timeout only ends a boot that hangs: a boot takes
    // a few seconds, and on a machine shared with other work it may get a small part of a core.
    const fs::path monitor = dir / "monitor";
    const std::string answering =
        boot.answer.empty() ? "" : " -monitor unix:" + monitor.string() + ",server,nowait";
    const std::string command = "timeout " + std::to_string(BootSeconds) +
                                " " DOVRIN_QEMU
                                " -accel tcg -icount shift=7,sleep=off -display none -no-reboot"
                                " -net none -boot a,menu=off -rtc base=" +
                                boot.clock + ",clock=vm -drive file=" + booted.image.string() +
                                ",if=floppy,index=0,format=raw" + second + answering +
                                " -device isa-debug-exit,iobase=0xf4,iosize=0x04 </dev/null >" +
                                Quoted(dir / "qemu.log") + " 2>&1";
    const auto begin = std::chrono::steady_clock::now();
    std::atomic<bool> ended = false;
    std::thread answerer;
    if (!boot.answer.empty()) {
        answerer =
            std::thread([&] { booted.keys = AnswerPrompts(monitor, dir, boot.answer, ended); });
    }
    const int status = std::system(command.c_str());
    ended = true;
    if (answerer.joinable()) {
        answerer.join();
    }
    booted.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    booted.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    booted.log = ReadFile((dir / "qemu.log").string());

    fs::create_directories(booted.a);
    Shell(DOVRIN_MCOPY " -s -n -i " + Quoted(booted.image) + " '::*' " + Quoted(booted.a), log);
    if (boot.second == SecondDrive::WriteProtected) {
        fs::create_directories(booted.b);
        Shell(DOVRIN_MCOPY " -s -n -i " + Quoted(dir / "b.img") + " '::*' " + Quoted(booted.b),
              log);
    }
    return booted;
}

} // namespace

// Each QEMU keeps a CPU busy: no more at once than the CPUs this process may run on.
std::size_t BootsAtOnce(std::size_t boots) {
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    const std::size_t usable =
        sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? std::size_t(CPU_COUNT(&cpus)) : 1;
    return std::max(std::size_t{1}, std::min(usable, boots));
}

std::string FindFloppy(std::string& error) {
    std::string said;
    int status = -1;
    if (FILE* pipe = popen("'" DOVRIN_FREEDOS_FLOPPY "' 2>&1", "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
            said += buffer;
        }
        status = pclose(pipe);
    }
    while (!said.empty() && said.back() == '\n') {
        said.pop_back();
    }
    if (status != 0) {
        error = said.empty() ? "tools/freedos-floppy did not run" : said;
        return "";
    }
    return said;
}

std::vector<Booted> BootAll(const std::vector<Boot>& boots, const fs::path& floppy,
                            const fs::path& root) {
    std::vector<Booted> booted(boots.size());
    std::atomic<std::size_t> next = 0;
    std::atomic<bool> hung = false;
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < BootsAtOnce(boots.size()); ++i) {
        threads.emplace_back([&] {
            for (std::size_t at = next++; at < boots.size(); at = next++) {
                if (hung) {
                    booted[at].status = -2;
                    booted[at].log = "not started: another boot had hung";
                    continue;
                }
                booted[at] = BootOne(boots[at], floppy, root);
                hung = hung || booted[at].status == 124;
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    return booted;
}

std::string AttributesOf(const Booted& booted, const std::string& path) {
    const std::string command =
        DOVRIN_MATTRIB " -i " + Quoted(booted.image) + " '::" + path + "' 2>/dev/null";
    std::string listing;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
            listing += buffer;
        }
        pclose(pipe);
    }
    // "  A  R    ::/DIR/NAME": the flags stand before the name.
    const std::size_t name = listing.find("::");
    std::string flags;
    for (std::size_t i = 0; i < name && name != std::string::npos; ++i) {
        if (listing[i] != ' ') {
            flags += listing[i];
        }
    }
    return flags;
}
