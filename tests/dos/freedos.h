// DOVRIN.EXE on a real DOS kernel: a copy of the FreeDOS boot floppy with a CONFIG.SYS, an
// AUTOEXEC.BAT and files of the test's own, booted in QEMU (software emulation on a clock of
// its own, headless, under timeout), left through the isa-debug-exit device, and read back
// with mtools.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

enum class SecondDrive {
    None,
    WriteProtected, // a floppy that DOS cannot write to
    Empty,          // a drive with no floppy in it
};

struct Boot {
    std::string name;
    std::vector<std::string> config = {}; // CONFIG.SYS lines beyond the ones every boot has
    // AUTOEXEC.BAT's lines, between "@ECHO OFF" and SCREEN HOOK before them and the line that
    // ends the machine after them (CELLS, which runs on any DOS).
    std::vector<std::string> batch = {};
    std::map<std::string, std::string> files = {};      // path on A: ("DIR/NAME") -> content
    std::vector<std::string> directories = {};          // on A:, parents first
    std::map<std::string, std::string> attributes = {}; // path on A: -> mattrib's flags ("+r")
    SecondDrive second = SecondDrive::None;
    std::map<std::string, std::string> secondFiles = {}; // on B:
    std::string clock = "1992-03-03T09:05:07";           // what the RTC starts at
    // The last line of DOS's prompts that wait for a key ("Press any key to continue ..."):
    // each time the row above the cursor shows it, the cursor at the start of its row, and the
    // screen is not the one last answered, QEMU's monitor sends Enter.
    std::string answer = {};
};

// A boot that has not ended by then has hung: QEMU is ended, and no boot that has not started
// is started, so that a program that hangs every boot fails the suite in about a minute.
constexpr int BootSeconds = 60;

struct Booted {
    // QEMU's exit status: 7 when the batch ran to its last line; 124 when it was ended after
    // BootSeconds; -2 when it was not started, since another boot had hung.
    int status = -1;
    int keys = 0; // sent through the monitor
    double seconds = 0;
    std::string log;             // what QEMU said
    std::filesystem::path a;     // the files on A: afterwards
    std::filesystem::path b;     // and on B:
    std::filesystem::path image; // A: itself, for mattrib
};

// The status QEMU ends with when the batch ran to its end.
constexpr int BatchDone = 7;

// How many of `boots` boot at once.
std::size_t BootsAtOnce(std::size_t boots);

// The FreeDOS boot floppy, where tools/freedos-floppy finds it now; "" when it finds none, with
// what it said in `error`.
std::string FindFloppy(std::string& error);

// Boots each in a QEMU of its own under `root`, from copies of `floppy`, BootsAtOnce of them
// side by side.
std::vector<Booted> BootAll(const std::vector<Boot>& boots, const std::filesystem::path& floppy,
                            const std::filesystem::path& root);

// mattrib's flags for a file on the image ("R", "H", "A" ... as it lists them), or "" when the
// file is not there.
std::string AttributesOf(const Booted& booted, const std::string& path);
