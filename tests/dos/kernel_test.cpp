// DOVRIN.EXE on a real DOS kernel, FreeDOS under QEMU: the endings byte for byte as a DOS
// operator's batch file meets them, a record cut to 64, a write-protected and an empty floppy
// drive, files and paths DOS itself refuses, command tails no shell passes, Ctrl-C at each DOS
// call of a run, and DOS versions at the edges. The boots run side by side; each leaves its
// files on its floppy.
#include "expected.h"
#include "freedos.h"
#include "harness.h"
#include "pc_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A record from before, which a run replaces or leaves as it was.
const std::string OldRecord = RecordOf("Mon Mar 02 23:59:59 1992");

// ---- Runs from the shell: the batch file's own ERRORLEVEL and the screen after each.

struct ShellCase {
    std::string name; // the directory it runs in, under A:\, and its result files
    std::string arguments;
    Ending ending;
    int status;
    std::string path;  // as a failure shows it
    DosLines dos = {}; // what DOS itself writes on the screen meanwhile
};

const std::vector<ShellCase> EndingCases = {
    {"OK", "", Ending::Success, 0, ""},
    {"HELP", "/?", Ending::Help, 2, ""},
    {"FAIL", "A:\\NONE", Ending::Failure, 1, "A:\\NONE\\LASTTIME.TXT"},
    {"CUT", "", Ending::Success, 0, ""},
    // A drive alone is its root; with "." it is the drive's current directory.
    {"ROOT", "A:", Ending::Success, 0, ""},
    {"DOT", "A:.", Ending::Success, 0, ""},
};

// The endings under resident programs that change the 32-bit registers' high halves: CLOBBER
// across every DOS and video BIOS call (ESP's included, and the direction flag set), TIMER
// wherever a tick breaks into the program's own code.
struct ResidentCase {
    std::string boot;
    std::string program; // on A:, loaded before the runs
    std::string prefix;  // of each case's directory
    bool counts = false; // leaves TIMER's counts of the ticks
};

const std::vector<ResidentCase> ResidentCases = {
    {"clobbered", "CLOBBER.COM", "R"},
    {"timer", "TIMER.COM", "T", true},
};

std::vector<ShellCase> EndingsUnder(const ResidentCase& resident) {
    const std::string& p = resident.prefix;
    return {
        {p + "OK", "", Ending::Success, 0, ""},
        {p + "HELP", "/?", Ending::Help, 2, ""},
        {p + "FAIL", "A:\\NONE", Ending::Failure, 1, "A:\\NONE\\LASTTIME.TXT"},
    };
}

// TIMER's counts, in the order it writes them.
struct TimerCounts {
    int ticks = -1;
    int landings = -1; // in the program's own code
    int unmasked = -1; // of them, where the next instruction was not a CLI
};

TimerCounts ReadTimerCounts(const fs::path& file) {
    const std::string bytes = fs::is_regular_file(file) ? ReadFile(file.string()) : "";
    const auto word = [&](std::size_t at) {
        return int(static_cast<unsigned char>(bytes[at])) |
               int(static_cast<unsigned char>(bytes[at + 1])) << 8;
    };
    return bytes.size() == 6 ? TimerCounts{word(0), word(2), word(4)} : TimerCounts{};
}

// The record's drive is write-protected: with a record there and without.
const std::vector<ShellCase> ProtectedCases = {
    {"WP", "B:\\", Ending::Failure, 1, "B:\\LASTTIME.TXT"},
    {"WPNEW", "B:\\NEW", Ending::Failure, 1, "B:\\NEW\\LASTTIME.TXT"},
};

// DOS's prompt on a PC with one floppy drive, where A: and B: are that one drive.
std::vector<std::string> SwapPrompt(char from, char to) {
    return {std::string("Remove diskette in drive ") + from + ":",
            std::string("Insert diskette in drive ") + to + ":", "Press any key to continue ..."};
}

// There DOS asks for B:'s diskette and waits for a key, which QEMU's monitor sends; then for
// A:'s again, once the batch file goes on. DOS's lines stay whole, and the run's text follows.
const std::vector<ShellCase> SwapCases = {
    {"SWAP",
     "B:\\",
     Ending::Success,
     0,
     "",
     {.between = SwapPrompt('A', 'B'), .after = SwapPrompt('B', 'A')}},
};

// A floppy drive with no floppy in it.
const std::vector<ShellCase> EmptyDriveCases = {
    {"NODISK", "B:\\", Ending::Failure, 1, "B:\\LASTTIME.TXT"},
};

// The lines that run each case: at a set time, in its own directory, on a cleared screen. The
// time is set half through its second: DOS keeps it in timer ticks and may give back a little
// less than it was set to.
std::vector<std::string> ShellLines(const std::vector<ShellCase>& cases) {
    std::vector<std::string> lines;
    for (const ShellCase& c : cases) {
        lines.push_back("CLS");
        lines.push_back("CD \\" + c.name);
        lines.push_back("TIME 09:05:07.50");
        lines.push_back("A:\\DOVRIN.EXE " + c.arguments);
        lines.push_back("ECHO %ERRORLEVEL% > A:\\R\\" + c.name + ".ST");
        lines.push_back("A:\\SCREEN DUMP A:\\R\\" + c.name + ".SCR");
    }
    return lines;
}

// ---- Runs from SCREEN RUNS: tails exactly as given, a report and the screen after each.

struct Report {
    int status = -1;
    int termination = -1; // 0: the program's own exit; 1: Ctrl-C; 2: critical error
    int calls = 0;
    int stuffed = 0; // the DOS call the Ctrl-C came before
    int taken = 0;   // the DOS call during which DOS took it from the keyboard buffer
    std::vector<int> functions;
    int free = 0;        // the largest free block at the load, in paragraphs
    int stackRoom = 0;   // bytes of the stack's paint the run left whole
    int paragraphs = 0;  // of the program's memory block, its PSP's included
    int environment = 0; // of the block DOS copied the environment into
    std::string screen;
};

constexpr std::size_t ReportSize = 80 + DumpSize;

std::vector<Report> ReadReports(const fs::path& file) {
    const std::string bytes = Exists(file.string()) ? ReadFile(file.string()) : "";
    std::vector<Report> reports;
    for (std::size_t at = 0; at + ReportSize <= bytes.size(); at += ReportSize) {
        const auto byte = [&](std::size_t i) {
            return int(static_cast<unsigned char>(bytes[at + i]));
        };
        Report report;
        report.status = byte(0);
        report.termination = byte(1);
        report.calls = byte(2) | byte(3) << 8;
        report.stuffed = byte(4) | byte(5) << 8;
        report.taken = byte(6) | byte(7) << 8;
        for (int i = 0; i < std::min(report.calls, 64); ++i) {
            report.functions.push_back(byte(8 + i));
        }
        report.free = byte(72) | byte(73) << 8;
        report.stackRoom = byte(74) | byte(75) << 8;
        report.paragraphs = byte(76) | byte(77) << 8;
        report.environment = byte(78) | byte(79) << 8;
        report.screen = bytes.substr(at + 80, DumpSize);
        reports.push_back(report);
    }
    return reports;
}

// One entry of a RUNS list: the tail, the DOS calls that a Ctrl-C and midnight come before (0:
// none), and the paragraphs left free for the load (0: as it is).
std::string Entry(const std::string& tail, int breakAt = 0, int midnightAt = 0, int free = 0) {
    std::string entry;
    entry.push_back(static_cast<char>(tail.size()));
    entry.append(tail);
    entry.push_back(static_cast<char>(breakAt));
    entry.push_back(static_cast<char>(midnightAt));
    entry.push_back(static_cast<char>(free & 0xFF));
    entry.push_back(static_cast<char>(free >> 8));
    return entry;
}

// ---- Memory: 16 KiB free is enough.

// What a DOS PC with resident drivers may have left: 16 KiB, as DOS counts free memory.
constexpr int SixteenKiB = 1024;

// The paragraphs DOVRIN.EXE's header asks for, its PSP's included: the image and the minimum
// after it. A load takes somewhat more (the environment's copy, block headers).
int HeaderWord(std::size_t at) {
    const std::string exe = ReadFile(DOVRIN_DOS_BUILD "/DOVRIN.EXE");
    return int(static_cast<unsigned char>(exe.at(2 * at))) |
           int(static_cast<unsigned char>(exe.at(2 * at + 1))) << 8;
}

int HeaderParagraphs() {
    const int lastPage = HeaderWord(1);
    const int image =
        512 * HeaderWord(2) - (lastPage != 0 ? 512 - lastPage : 0) - 16 * HeaderWord(4);
    return 16 + (image + 15) / 16 + HeaderWord(5);
}

// What FreeDOS's kernel gives it: the image read by whole 512-byte pages, as the header counts
// them, where MS-DOS goes by the bytes the last page holds.
int FreeDosParagraphs() {
    return 16 + (512 * HeaderWord(2) - 16 * HeaderWord(4)) / 16 + HeaderWord(5);
}

// 16 KiB first, then from a little above what the header asks for down by one paragraph, until
// a load fails.
int MemoryStart() {
    return std::min(SixteenKiB - 1, HeaderParagraphs() + 80);
}

std::string MemoryList() {
    std::string list = Entry(" A:\\MEM", 0, 0, SixteenKiB);
    for (int free = MemoryStart(); free > HeaderParagraphs() - 16; --free) {
        list += Entry(" A:\\MEM", 0, 0, free);
    }
    return list;
}

// The least memory a run loads in, with the environment FreeCOM starts with and with a
// variable of 200 bytes (its name, "=" and its value) set: DOS copies the environment for the
// program. A line longer than 125 characters is refused, so the value is set in four steps.
struct MemoryCase {
    std::string name; // of its results file
    std::vector<std::string> set;
};

const std::string Fifty(50, 'e');
const std::vector<MemoryCase> MemoryCases = {
    {"MEM", {}},
    {"MEMENV",
     {"SET PAD=" + Fifty.substr(4), "SET PAD=%PAD%" + Fifty, "SET PAD=%PAD%" + Fifty,
      "SET PAD=%PAD%" + Fifty}},
};

// Every run of a RUNS list left at least this much of its stack untouched, for resident
// programs, the BIOS and hardware interrupts beyond what the runs met here.
constexpr int StackReserve = 1024;

// The file steps among a run's DOS calls: open, create, write, commit, close.
std::vector<int> FileSteps(const Report& report) {
    std::vector<int> steps;
    for (const int function : report.functions) {
        if (function == 0x3C || function == 0x3D || function == 0x40 || function == 0x68 ||
            function == 0x3E) {
            steps.push_back(function);
        }
    }
    return steps;
}

std::string Hex(const std::vector<int>& functions) {
    std::ostringstream text;
    for (const int function : functions) {
        text << std::hex << std::setw(2) << std::setfill('0') << function << ' ';
    }
    return text.str();
}

struct TailCase {
    std::string name; // the directory it names
    std::string tail;
    Ending ending;
    int status;
    std::string path;   // as a failure shows it
    std::string writes; // the record it writes, under A:, or ""
};

// A full tail is 126 characters: one that ends inside a directory argument may have been cut.
std::string FullTail(const std::string& argument, std::size_t size) {
    return std::string(size - argument.size(), ' ') + argument;
}

// `count` times " /X".
std::string Switches(int count) {
    std::string switches;
    for (int i = 0; i < count; ++i) {
        switches += " /X";
    }
    return switches;
}

const std::string Glyphs = "A:\\\x7F\x80\xE9\xFF";

const std::vector<TailCase>& TailCases() {
    static const std::vector<TailCase> cases = {
        // What DOS refuses or cannot write, and what stays as it was.
        {"INWAY", " A:\\INWAY", Ending::Failure, 1, "A:\\INWAY\\LASTTIME.TXT", ""},
        {"RDONLY", " A:\\RDONLY", Ending::Failure, 1, "A:\\RDONLY\\LASTTIME.TXT", ""},
        // Paths DOS itself refuses: a wildcard, a character no name holds, a drive that is not
        // there (which raises no critical error).
        {"WILD", " A:\\WIL?", Ending::Failure, 1, "A:\\WIL?\\LASTTIME.TXT", ""},
        {"PLUS", " A:\\PL+S", Ending::Failure, 1, "A:\\PL+S\\LASTTIME.TXT", ""},
        {"NODRIVE", " Q:\\", Ending::Failure, 1, "Q:\\LASTTIME.TXT", ""},
        // A hidden record is an existing record: written over, and still hidden.
        {"HIDDEN", " A:\\HIDDEN", Ending::Success, 0, "", "HIDDEN/LASTTIME.TXT"},
        // Every code up to 32 separates arguments, NUL included.
        {"NULSEP", std::string(" /X\0A:\\NULSEP", 13), Ending::Success, 0, "",
         "NULSEP/LASTTIME.TXT"},
        {"CTLSEP",
         "\x01\x09\x1F"
         "A:\\CTLSEP\x1F/X",
         Ending::Success, 0, "", "CTLSEP/LASTTIME.TXT"},
        {"FULL", FullTail("A:\\FULL", 126), Ending::Failure, 1, "A:\\FULL\\LASTTIME.TXT", ""},
        {"FIT", FullTail("A:\\FIT", 125), Ending::Success, 0, "", "FIT/LASTTIME.TXT"},
        {"FULLB", FullTail("A:\\FULLB ", 126), Ending::Success, 0, "", "FULLB/LASTTIME.TXT"},
        // Switches and blanks to the end: what was cut may have named the directory.
        {"FULLSW", Switches(41) + "   ", Ending::Failure, 1, "LASTTIME.TXT", ""},
        {"FULLH", Switches(40) + " /H   ", Ending::Help, 2, "", ""},
        // Each byte of a path shows as its PC glyph, DEL and 128-255 included.
        {"GLYPH", " " + Glyphs, Ending::Failure, 1, Glyphs + "\\LASTTIME.TXT", ""},
    };
    return cases;
}

// ---- Ctrl-C before each DOS call, over an existing record and where there is none.

constexpr int MostCalls = 40;

// Ctrl-C (or midnight) before call n of the run in directory n.
std::string SeriesList(const std::string& directory, bool midnight) {
    std::string list;
    for (int n = 1; n <= MostCalls; ++n) {
        const std::string tail = " A:\\" + directory + "\\" + std::to_string(n);
        list += midnight ? Entry(tail, 0, n) : Entry(tail, n);
    }
    return list;
}

// ---- DOS versions: before 3.1 the run is refused; commit from 3.3 on.

struct VersionCase {
    std::string version; // as DOS reports it: 3.10 is major 3, minor 10
    bool refused;
    bool commits;
    bool clobbered = false; // under CLOBBER.COM, DS, ES and the direction flag changed too
};

const std::vector<VersionCase> VersionCases = {
    {"3.00", true, false},  {"3.00", true, false, true}, {"3.10", false, false},
    {"3.20", false, false}, {"3.30", false, true},
};

std::string BootName(const VersionCase& c) {
    return "dos-" + c.version + (c.clobbered ? "-clobbered" : "");
}

// A run that midnight overtakes: the moment after it.
const std::string MidnightRecord = RecordOf("Wed Mar 04 00:00:00 1992");

std::vector<Boot> Boots() {
    std::vector<Boot> boots;

    Boot endings{"endings"};
    endings.directories = {"R", "OK", "HELP", "FAIL", "CUT", "ROOT", "DOT"};
    endings.files["HELP/LASTTIME.TXT"] = OldRecord;
    endings.files["CUT/LASTTIME.TXT"] = OldRecord + std::string(200, 'x') + "\r\n";
    endings.batch = ShellLines(EndingCases);
    boots.push_back(endings);

    for (const ResidentCase& resident : ResidentCases) {
        Boot boot{resident.boot};
        const std::vector<ShellCase> cases = EndingsUnder(resident);
        boot.directories = {"R"};
        for (const ShellCase& c : cases) {
            boot.directories.push_back(c.name);
        }
        boot.files[resident.program] = ReadFile(DOVRIN_DOS_BUILD "/" + resident.program);
        boot.files[cases[0].name + "/LASTTIME.TXT"] = OldRecord;
        boot.batch = {"A:\\" + resident.program};
        const std::vector<std::string> lines = ShellLines(cases);
        boot.batch.insert(boot.batch.end(), lines.begin(), lines.end());
        if (resident.counts) {
            boot.batch.push_back("A:\\" + resident.program + " A:\\R\\COUNTS");
        }
        boots.push_back(boot);
    }

    Boot protectedDrive{"protected"};
    protectedDrive.directories = {"R", "WP", "WPNEW"};
    protectedDrive.second = SecondDrive::WriteProtected;
    protectedDrive.secondFiles["LASTTIME.TXT"] = OldRecord;
    protectedDrive.secondFiles["NEW/KEEP.TXT"] = "a directory on B:";
    protectedDrive.batch = ShellLines(ProtectedCases);
    // Again from RUNS, for the stack the critical errors take.
    protectedDrive.files["WP.LST"] = Entry(" B:\\") + Entry(" B:\\NEW");
    protectedDrive.batch.push_back("A:\\SCREEN RUNS A:\\DOVRIN.EXE A:\\WP.LST A:\\R\\WP.RES");
    boots.push_back(protectedDrive);

    Boot swap{"swap"};
    swap.directories = {"R", "SWAP"};
    swap.answer = SwapPrompt('A', 'B').back();
    swap.batch = ShellLines(SwapCases);
    boots.push_back(swap);

    Boot emptyDrive{"nodisk"};
    emptyDrive.directories = {"R", "NODISK"};
    emptyDrive.second = SecondDrive::Empty;
    emptyDrive.batch = ShellLines(EmptyDriveCases);
    emptyDrive.files["ND.LST"] = Entry(" B:\\");
    emptyDrive.batch.push_back("A:\\SCREEN RUNS A:\\DOVRIN.EXE A:\\ND.LST A:\\R\\ND.RES");
    boots.push_back(emptyDrive);

    Boot tails{"tails"};
    tails.directories = {"R",      "INWAY",  "INWAY/LASTTIME.TXT",
                         "RDONLY", "WILD",   "HIDDEN",
                         "NULSEP", "CTLSEP", "FULL",
                         "FIT",    "FULLB"};
    tails.files["RDONLY/LASTTIME.TXT"] = OldRecord;
    tails.files["HIDDEN/LASTTIME.TXT"] = OldRecord;
    tails.attributes["RDONLY/LASTTIME.TXT"] = "+r";
    tails.attributes["HIDDEN/LASTTIME.TXT"] = "+h";
    std::string list;
    for (const TailCase& c : TailCases()) {
        list += Entry(c.tail);
    }
    tails.files["TAILS.LST"] = list;
    tails.batch = {"TIME 09:05:07.50",
                   "A:\\SCREEN RUNS A:\\DOVRIN.EXE A:\\TAILS.LST A:\\R\\TAILS.RES"};
    boots.push_back(tails);

    for (const char* kind : {"OLD", "NEW"}) {
        Boot breaks{std::string("break-") + kind};
        breaks.directories = {"R", kind};
        for (int n = 1; n <= MostCalls; ++n) {
            const std::string directory = std::string(kind) + "/" + std::to_string(n);
            breaks.directories.push_back(directory);
            if (kind == std::string("OLD")) {
                breaks.files[directory + "/LASTTIME.TXT"] = OldRecord;
            }
        }
        breaks.files["BREAK.LST"] = SeriesList(kind, false);
        breaks.batch = {"BREAK ON", "TIME 09:05:07.50",
                        "A:\\SCREEN RUNS A:\\DOVRIN.EXE A:\\BREAK.LST A:\\R\\BREAK.RES"};
        boots.push_back(breaks);
    }

    Boot memory{"memory"};
    memory.directories = {"R", "MEM"};
    memory.files["MEM.LST"] = MemoryList();
    for (const MemoryCase& c : MemoryCases) {
        memory.batch.insert(memory.batch.end(), c.set.begin(), c.set.end());
        memory.batch.push_back("TIME 09:05:07.50");
        memory.batch.push_back("A:\\SCREEN RUNS A:\\DOVRIN.EXE A:\\MEM.LST A:\\R\\" + c.name +
                               ".RES");
    }
    boots.push_back(memory);

    Boot midnight{"midnight"};
    midnight.directories = {"R", "M"};
    for (int n = 1; n <= MostCalls; ++n) {
        midnight.directories.push_back("M/" + std::to_string(n));
    }
    midnight.files["M.LST"] = SeriesList("M", true);
    midnight.batch = {"TIME 09:05:07.50", "A:\\SCREEN RUNS A:\\DOVRIN.EXE A:\\M.LST A:\\R\\M.RES"};
    boots.push_back(midnight);

    for (const VersionCase& c : VersionCases) {
        Boot version{BootName(c)};
        version.config = {"VERSION=" + c.version};
        version.directories = {"R", "V"};
        version.files["V.LST"] = Entry(" A:\\V");
        if (c.clobbered) {
            version.files["CLOBBER.COM"] = ReadFile(DOVRIN_DOS_BUILD "/CLOBBER.COM");
            version.batch = {"A:\\CLOBBER"};
        }
        // SCREEN.EXE does not run on a DOS that DOVRIN.EXE refuses; CELLS.COM does.
        for (const char* line : {"TIME 09:05:07.50", "CLS", "A:\\DOVRIN.EXE A:\\V",
                                 "ECHO %ERRORLEVEL% > A:\\R\\V.ST", "A:\\CELLS A:\\R\\V.SCR"}) {
            version.batch.push_back(line);
        }
        if (!c.refused) {
            version.batch.push_back("A:\\SCREEN RUNS A:\\DOVRIN.EXE A:\\V.LST A:\\R\\V.RES");
        }
        boots.push_back(version);
    }
    return boots;
}

// Every boot, side by side, the first time a test asks; the floppies go when the tests end.
struct Machines {
    std::string missing; // what the floppy's search said when it found none
    fs::path root;
    std::map<std::string, Booted> results;

    Machines() {
        const std::string floppy = FindFloppy(missing);
        std::string pattern = TempPattern("dovrin-freedos");
        if (floppy.empty() || mkdtemp(pattern.data()) == nullptr) {
            return;
        }
        root = pattern;
        const std::vector<Boot> boots = Boots();
        const auto begin = std::chrono::steady_clock::now();
        const std::vector<Booted> booted = BootAll(boots, floppy, root);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        for (std::size_t i = 0; i < boots.size(); ++i) {
            std::cout << "boot " << std::left << std::setw(10) << boots[i].name << std::fixed
                      << std::setprecision(2) << booted[i].seconds << " s\n";
            results[boots[i].name] = booted[i];
        }
        std::cout << boots.size() << " boots, " << BootsAtOnce(boots.size())
                  << " at once: " << seconds << " s\n";
    }

    ~Machines() {
        if (!root.empty() && std::getenv("DOVRIN_KEEP") == nullptr) {
            fs::remove_all(root);
        }
    }
};

const Machines& TheBoots() {
    static const Machines machines;
    return machines;
}

class FreeDos : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        // No image, no QEMU, no mtools: a failure, never a skip.
        ASSERT_TRUE(TheBoots().missing.empty()) << TheBoots().missing;
        ASSERT_FALSE(TheBoots().root.empty()) << "no temporary directory in " << TempPattern("");
    }

    // The boot ran to the end of its batch: nothing waited for a key.
    static const Booted& Ran(const std::string& name) {
        const Booted& booted = TheBoots().results.at(name);
        if (booted.status == 124) {
            ADD_FAILURE() << name << " timed out: QEMU was ended after " << BootSeconds
                          << " s, the batch never reached its end:\n"
                          << booted.log;
        } else {
            EXPECT_EQ(booted.status, BatchDone) << name << " did not end by itself:\n"
                                                << booted.log;
        }
        return booted;
    }

    static std::string OnA(const Booted& booted, const std::string& path) {
        const fs::path file = booted.a / path;
        return fs::is_regular_file(file) ? ReadFile(file.string()) : "<none>";
    }

    static std::string OnB(const Booted& booted, const std::string& path) {
        const fs::path file = booted.b / path;
        return fs::is_regular_file(file) ? ReadFile(file.string()) : "<none>";
    }

    static void ExpectShellCases(const Booted& booted, const std::vector<ShellCase>& cases) {
        for (const ShellCase& c : cases) {
            SCOPED_TRACE(c.name);
            const std::string status = OnA(booted, "R/" + c.name + ".ST");
            ASSERT_NE(status, "<none>") << "the case did not run";
            EXPECT_EQ(std::atoi(status.c_str()), c.status);
            const std::string dump = OnA(booted, "R/" + c.name + ".SCR");
            ASSERT_EQ(dump.size(), DumpSize);
            ExpectScreen(dump, ExpectedScreen(0, 0x07, c.ending, GreyOf(c.ending), c.path, c.dos));
        }
    }

    // Every LASTTIME.TXT on a drive, by its path.
    static std::map<std::string, std::string> Records(const fs::path& drive) {
        std::map<std::string, std::string> records;
        if (!fs::exists(drive)) {
            return records;
        }
        for (const auto& entry : fs::recursive_directory_iterator(drive)) {
            if (entry.path().filename() == "LASTTIME.TXT" && entry.is_regular_file()) {
                records[fs::relative(entry.path(), drive).generic_string()] =
                    ReadFile(entry.path().string());
            }
        }
        return records;
    }
};

TEST_F(FreeDos, TheOrdinaryEndingsFromABatchFile) {
    const Booted& booted = Ran("endings");
    ExpectShellCases(booted, EndingCases);
    EXPECT_EQ(OnA(booted, "OK/LASTTIME.TXT"), Record1992());
    EXPECT_EQ(OnA(booted, "HELP/LASTTIME.TXT"), OldRecord);
    EXPECT_FALSE(fs::exists(booted.a / "NONE"));
    EXPECT_EQ(OnA(booted, "LASTTIME.TXT"), Record1992());
    EXPECT_EQ(OnA(booted, "DOT/LASTTIME.TXT"), Record1992());
    // Only the records the cases write, and the one of HELP.
    std::map<std::string, std::string> records = Records(booted.a);
    EXPECT_EQ(records.size(), 5u);
    EXPECT_EQ(records.count("FAIL/LASTTIME.TXT"), 0u);
    EXPECT_EQ(records.count("ROOT/LASTTIME.TXT"), 0u);
}

TEST_F(FreeDos, ALongerRecordIsCutToSixtyFourBytes) {
    EXPECT_EQ(OnA(Ran("endings"), "CUT/LASTTIME.TXT"), Record1992());
}

// The run keeps its own 32-bit registers across DOS and the BIOS, and its own code runs with
// hardware interrupts masked: every ending is as without the resident program, and the record
// is written.
TEST_F(FreeDos, AResidentProgramThatChangesThe32BitRegistersChangesNothing) {
    for (const ResidentCase& resident : ResidentCases) {
        SCOPED_TRACE(resident.program);
        const Booted& booted = Ran(resident.boot);
        const std::vector<ShellCase> cases = EndingsUnder(resident);
        ExpectShellCases(booted, cases);
        EXPECT_EQ(OnA(booted, cases[0].name + "/LASTTIME.TXT"), Record1992());
        EXPECT_EQ(Records(booted.a).size(), 1u);
        if (!resident.counts) {
            continue;
        }
        // The timer ran fast through the runs (they take about half a second of the machine's
        // time: some 2 300 ticks at the raised rate, 9 at the BIOS's own), and never found the
        // program's code running with interrupts enabled: only at a CLI, the one instruction
        // an interrupt may come before (the program's first, and each one after a call's INT).
        const TimerCounts counts = ReadTimerCounts(booted.a / "R" / "COUNTS");
        std::cout << resident.program << ": " << counts.ticks << " ticks, " << counts.landings
                  << " of them in DOVRIN.EXE's code, " << counts.unmasked
                  << " with interrupts enabled\n";
        ASSERT_GE(counts.ticks, 0) << "no counts written";
        EXPECT_GT(counts.ticks, 1000) << "the timer did not run at its raised rate";
        EXPECT_EQ(counts.unmasked, 0);
    }
}

// DOS raises a critical error there; the run answers it itself and nobody is asked.
TEST_F(FreeDos, AWriteProtectedFloppyFailsAndKeepsItsRecord) {
    const Booted& booted = Ran("protected");
    ExpectShellCases(booted, ProtectedCases);
    const std::vector<Report> reports = ReadReports(booted.a / "R" / "WP.RES");
    EXPECT_EQ(reports.size(), 2u);
    for (const Report& report : reports) {
        EXPECT_EQ(report.termination, 0);
        EXPECT_EQ(report.status, 1);
    }
    EXPECT_EQ(OnB(booted, "LASTTIME.TXT"), OldRecord);
    EXPECT_EQ(OnB(booted, "NEW/LASTTIME.TXT"), "<none>");
    EXPECT_EQ(OnB(booted, "NEW/KEEP.TXT"), "a directory on B:");
}

TEST_F(FreeDos, DosAsksForTheDisketteAndTheRunFollowsItsPrompt) {
    const Booted& booted = Ran("swap");
    ExpectShellCases(booted, SwapCases);
    EXPECT_EQ(booted.keys, 2);
    EXPECT_EQ(OnA(booted, "LASTTIME.TXT"), Record1992()); // B:\ is A:'s root
    EXPECT_EQ(Records(booted.a).size(), 1u);
}

TEST_F(FreeDos, AnEmptyFloppyDriveFails) {
    const Booted& booted = Ran("nodisk");
    ExpectShellCases(booted, EmptyDriveCases);
    const std::vector<Report> reports = ReadReports(booted.a / "R" / "ND.RES");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].termination, 0);
    EXPECT_EQ(reports[0].status, 1);
}

TEST_F(FreeDos, CommandTailsAndPathsAsDosHandsThemOver) {
    const Booted& booted = Ran("tails");
    const std::vector<Report> reports = ReadReports(booted.a / "R" / "TAILS.RES");
    ASSERT_EQ(reports.size(), TailCases().size());
    for (std::size_t i = 0; i < reports.size(); ++i) {
        const TailCase& c = TailCases()[i];
        const Report& report = reports[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(report.termination, 0);
        EXPECT_EQ(report.status, c.status);
        ExpectScreen(report.screen, ExpectedScreen(0, 0x07, c.ending, GreyOf(c.ending), c.path));
        if (!c.writes.empty()) {
            EXPECT_TRUE(OnA(booted, c.writes) == Record1992()) << OnA(booted, c.writes);
        }
    }
    std::set<std::string> written;
    for (const TailCase& c : TailCases()) {
        if (!c.writes.empty()) {
            written.insert(c.writes);
        }
    }
    for (const auto& [path, content] : Records(booted.a)) {
        EXPECT_TRUE(written.count(path) || content == OldRecord) << path << " was written";
    }
    // A record the run created is an ordinary file: not hidden, not system, not read-only.
    for (const std::string& path : written) {
        if (path != "HIDDEN/LASTTIME.TXT") { // hidden before the run
            const std::string flags = AttributesOf(booted, path);
            EXPECT_EQ(flags.find_first_of("HSR"), std::string::npos) << path << ": " << flags;
        }
    }
    EXPECT_TRUE(fs::is_directory(booted.a / "INWAY" / "LASTTIME.TXT"));
    EXPECT_EQ(OnA(booted, "RDONLY/LASTTIME.TXT"), OldRecord);
    EXPECT_NE(AttributesOf(booted, "RDONLY/LASTTIME.TXT").find('R'), std::string::npos);
    EXPECT_NE(AttributesOf(booted, "HIDDEN/LASTTIME.TXT").find('H'), std::string::npos);
    EXPECT_TRUE(fs::is_empty(booted.a / "FULL"));
}

// Ctrl-C with BREAK ON at each DOS call in turn: DOS calls the run's own handler, so each run
// ends by itself, its ERRORLEVEL says what the disk holds, and a record is never empty.
class FreeDosBreak : public FreeDos, public testing::WithParamInterface<const char*> {};

TEST_P(FreeDosBreak, CtrlCAtEachDosCall) {
    const std::string kind = GetParam();
    const bool existing = kind == "OLD";
    const Booted& booted = Ran("break-" + kind);
    const std::vector<Report> reports = ReadReports(booted.a / "R" / "BREAK.RES");
    ASSERT_FALSE(reports.empty());
    // The list ends with the first run that made fewer calls than its number: every call of
    // a run had its Ctrl-C.
    const Report& clean = reports.back();
    ASSERT_EQ(clean.stuffed, 0) << "more than " << MostCalls << " DOS calls";
    ASSERT_EQ(int(reports.size()), clean.calls + 1);
    std::cout << kind << " record, DOS calls of a run: " << Hex(clean.functions) << "\n";
    const std::vector<int> over = {0x3D, 0x40, 0x40, 0x68, 0x3E};
    const std::vector<int> created = {0x3D, 0x3C, 0x40, 0x40, 0x68, 0x3E};
    EXPECT_EQ(FileSteps(clean), existing ? over : created) << Hex(clean.functions);

    std::ostringstream taken;
    for (std::size_t i = 0; i < reports.size(); ++i) {
        const Report& report = reports[i];
        const int n = int(i) + 1;
        SCOPED_TRACE("Ctrl-C before DOS call " + std::to_string(n) + " of " +
                     Hex(report.functions));
        EXPECT_EQ(report.termination, 0) << "DOS ended the run";
        // DOS met the Ctrl-C while the run went on (a Ctrl-C before the exit call is left
        // unread).
        if (n < clean.calls) {
            EXPECT_GE(report.taken, n) << "no DOS call took the Ctrl-C";
            taken << n << ":" << report.taken << " ";
        }
        const std::string record = OnA(booted, kind + "/" + std::to_string(n) + "/LASTTIME.TXT");
        if (report.status == 0) {
            EXPECT_TRUE(record == Record1992()) << record;
        } else {
            EXPECT_EQ(report.status, 1);
            EXPECT_EQ(record, existing ? OldRecord : "<none>");
        }
        // The screen says the same as the status. Where DOS took the Ctrl-C it echoed ^C on a
        // row of its own, before the banner or after it (the banner goes out before the first
        // reading of the date), and the run's text follows it.
        DosLines echoed;
        if (report.taken > 0) {
            const auto clock = std::find(report.functions.begin(), report.functions.end(), 0x2A);
            const bool early = report.taken <= clock - report.functions.begin();
            (early ? echoed.before : echoed.between).push_back("^C");
        }
        const Ending ending = report.status == 0 ? Ending::Success : Ending::Failure;
        const std::string path = "A:\\" + kind + "\\" + std::to_string(n) + "\\LASTTIME.TXT";
        ExpectScreen(report.screen, ExpectedScreen(0, 0x07, ending, GreyOf(ending), path, echoed));
    }
    std::cout << "Ctrl-C before call: taken by DOS during call " << taken.str() << "\n";
}

INSTANTIATE_TEST_SUITE_P(Records, FreeDosBreak, testing::Values("OLD", "NEW"));

// DOS gives the date and the time in two calls: midnight between them, at each DOS call of a
// run in turn, never makes a record of the one day with the time of the other.
TEST_F(FreeDos, MidnightAtEachDosCall) {
    const Booted& booted = Ran("midnight");
    const std::vector<Report> reports = ReadReports(booted.a / "R" / "M.RES");
    ASSERT_FALSE(reports.empty());
    const Report& last = reports.back();
    ASSERT_LT(last.calls, int(reports.size())) << "more than " << MostCalls << " DOS calls";
    bool after = false; // midnight has come after the clock reading
    int before = 0;
    for (std::size_t i = 0; i < reports.size(); ++i) {
        const int n = int(i) + 1;
        SCOPED_TRACE("midnight before DOS call " + std::to_string(n) + " of " +
                     Hex(reports[i].functions));
        EXPECT_EQ(reports[i].status, 0);
        const std::string record = OnA(booted, "M/" + std::to_string(n) + "/LASTTIME.TXT");
        if (record == MidnightRecord) {
            EXPECT_FALSE(after) << "the later day after the earlier one";
            ++before;
        } else {
            EXPECT_EQ(record, Record1992());
            after = true;
        }
    }
    // Both sides of the reading were met.
    EXPECT_GT(before, 0);
    EXPECT_TRUE(after);
}

// Loaded with one free block of 16 KiB, as DOS counts free memory, the run writes its record;
// so it does with less, down to the least it loads in, which is said: what the header asks for
// and DOS's copy of the environment, in a block of its own.
TEST_F(FreeDos, SixteenKibibytesFreeAreEnough) {
    const Booted& booted = Ran("memory");
    std::vector<int> stated; // the least each case loads in
    for (const MemoryCase& c : MemoryCases) {
        SCOPED_TRACE(c.name);
        const std::vector<Report> reports = ReadReports(booted.a / "R" / (c.name + ".RES"));
        ASSERT_GE(reports.size(), 2u);
        EXPECT_EQ(reports[0].free, SixteenKiB);
        EXPECT_EQ(reports[0].termination, 0);
        EXPECT_EQ(reports[0].status, 0);
        int least = 0;
        int environment = 0;
        int block = 0;
        for (std::size_t i = 1; i < reports.size(); ++i) {
            const Report& report = reports[i];
            SCOPED_TRACE(std::to_string(report.free) + " paragraphs free");
            if (report.termination == 0xFF) {
                EXPECT_EQ(report.calls, 8) << "DOS's error: not insufficient memory";
                EXPECT_EQ(i + 1, reports.size()) << "a failed load ends the list";
                break;
            }
            EXPECT_EQ(report.termination, 0);
            EXPECT_EQ(report.status, 0);
            EXPECT_EQ(report.free, i == 1 ? MemoryStart() : reports[i - 1].free - 1);
            least = report.free;
            environment = report.environment;
            block = report.paragraphs;
        }
        ASSERT_EQ(reports.back().termination, 0xFF) << "the list did not reach a load that failed";
        ASSERT_GT(least, 0) << "nothing below 16 KiB loaded";
        EXPECT_TRUE(OnA(booted, "MEM/LASTTIME.TXT") == Record1992());
        EXPECT_EQ(block, FreeDosParagraphs());
        EXPECT_EQ(least, FreeDosParagraphs() + 1 + environment)
            << "the program's block, the environment's copy and its block's header";
        stated.push_back(least);
        std::cout << "DOVRIN.EXE runs with " << least << " paragraphs free (" << least * 16
                  << " bytes), not with " << least - 1 << "; its header asks for "
                  << HeaderParagraphs() << " with the PSP, its block had " << block
                  << ", the environment's copy " << environment << "\n";
    }
    // The guide states these figures; they change with the program's size.
    ASSERT_EQ(stated.size(), 2u);
    std::string guide;
    for (std::istringstream words(ReadFile(DOVRIN_DOS_GUIDE)); words;) {
        std::string word;
        if (words >> word) {
            guide += word + " ";
        }
    }
    const auto states = [&](const std::string& phrase) {
        EXPECT_NE(guide.find(phrase), std::string::npos)
            << "doc/DOVRIN.TXT.in: \"" << phrase << "\"";
    };
    states("asks DOS for " + std::to_string(HeaderParagraphs()) + " paragraphs");
    states("gives it " + std::to_string(FreeDosParagraphs()));
    states("ran with " + std::to_string(stated[0]) + " paragraphs free");
    states("not with " + std::to_string(stated[0] - 1) + ";");
    states("with " + std::to_string(stated[1]) + " and not " + std::to_string(stated[1] - 1));
}

// Every run of every RUNS list, a Ctrl-C's and a critical error's among them, left a kibibyte
// of its stack's paint whole: room for what resident programs and interrupts take beyond it.
TEST_F(FreeDos, TheStackKeepsAKibibyteToSpare) {
    int least = 0x10000;
    int runs = 0;
    for (const auto& [name, booted] : TheBoots().results) {
        if (!fs::is_directory(booted.a / "R")) {
            continue;
        }
        for (const auto& entry : fs::directory_iterator(booted.a / "R")) {
            if (entry.path().extension() != ".RES") {
                continue;
            }
            for (const Report& report : ReadReports(entry.path())) {
                if (report.termination == 0xFF) {
                    continue; // not loaded
                }
                EXPECT_GE(report.stackRoom, StackReserve) << name << " " << entry.path().filename();
                least = std::min(least, report.stackRoom);
                ++runs;
            }
        }
    }
    ASSERT_GT(runs, 100);
    std::cout << runs << " runs; the least of the stack's paint left whole: " << least
              << " bytes\n";
}

TEST_F(FreeDos, DosVersions) {
    for (const VersionCase& c : VersionCases) {
        SCOPED_TRACE(BootName(c));
        const Booted& booted = Ran(BootName(c));
        const std::string status = OnA(booted, "R/V.ST");
        const std::string screen = OnA(booted, "R/V.SCR");
        ASSERT_EQ(screen.size(), 4000u);
        if (c.refused) {
            EXPECT_EQ(std::atoi(status.c_str()), 1);
            EXPECT_EQ(DumpRow(screen, 0), "DOVRIN.EXE needs DOS 3.1 or later.");
            EXPECT_EQ(DumpRow(screen, 1), "");
            EXPECT_TRUE(Records(booted.a).empty());
            continue;
        }
        EXPECT_EQ(std::atoi(status.c_str()), 0);
        EXPECT_EQ(DumpRow(screen, 2), SuccessLine());
        // The second run's DOS calls: commit only where DOS has it.
        const std::vector<Report> reports = ReadReports(booted.a / "R" / "V.RES");
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].status, 0);
        EXPECT_TRUE(OnA(booted, "V/LASTTIME.TXT") == Record1992());
        const std::vector<int> steps = FileSteps(reports[0]);
        EXPECT_EQ(std::count(steps.begin(), steps.end(), 0x68), c.commits ? 1 : 0)
            << Hex(reports[0].functions);
    }
}

} // namespace
