// DOVRIN.EXE in DOSBox, as a DOS user meets it: a host directory mounted as C:, one batch file
// that runs every case, and what it leaves behind read back here: each case's ERRORLEVEL, the
// 80 x 25 cells of the text screen after it (character and attribute), and the files on C:.
#include "expected.h"
#include "harness.h"
#include "pc_screen.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

// A directory seven levels deep that C: holds, 66 characters: with "\LASTTIME.TXT" exactly
// the 79 that the path can hold. One more level and it cannot.
const std::string Fits =
    "C:\\FIT\\DDDDDDDD\\DDDDDDDD\\DDDDDDDD\\DDDDDDDD\\DDDDDDDD\\DDDDDDDD\\DDDDD";
const std::string TooLong =
    "C:\\LONG\\DDDDDDDD\\DDDDDDDD\\DDDDDDDD\\DDDDDDDD\\DDDDDDDD\\DDDDDDDD\\DDDDDD";

// DOSBox's shell passes the first 126 characters of a longer tail. Here the 126th is the C of
// C:\CUT\ABCDEF: the run sees C:\CUT\ABC, a directory that is there too.
const std::string CutTail = [] {
    std::string tail;
    for (int i = 0; i < 38; ++i) {
        tail += "/X ";
    }
    return tail + " C:\\CUT\\ABCDEF";
}();

// Cut the same way: 41 " /X", two blanks and " C:\\D" lose the directory and keep the blanks.
const std::string CutAfterSwitches = [] {
    std::string tail = "/X";
    for (int i = 0; i < 40; ++i) {
        tail += " /X";
    }
    return tail + "   C:\\D";
}();

struct Case {
    std::string name; // the directory it runs in, under C:\, and its result files
    int row;          // the screen row the run starts on
    std::uint8_t start;
    std::string arguments;
    Ending ending;
    Attributes attributes;
    int status;
    std::string path;   // the record's path, as shown on a failure
    std::string writes; // the record written, relative to C:, or empty
    bool redirected = false;
    // Under TIMER.COM, a timer handler that changes the 32-bit registers' high halves wherever
    // it breaks into the program's code: loaded before the first such case, it stays.
    bool underTimer = false;
};

const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        {"NOARG", 0, 0x07, "", Ending::Success, Grey, 0, "", "NOARG/LASTTIME.TXT"},
        {"TRAIL", 0, 0x07, "C:\\TRAIL\\SUB\\", Ending::Success, Grey, 0, "",
         "TRAIL/SUB/LASTTIME.TXT"},
        {"SWITCH", 0, 0x07, "/X -Y C:\\SWITCH\\IN", Ending::Success, Grey, 0, "",
         "SWITCH/IN/LASTTIME.TXT"},
        {"AFTER", 0, 0x07, "C:\\AFTER\\IN /?", Ending::Success, Grey, 0, "",
         "AFTER/IN/LASTTIME.TXT"},
        {"FIT", 0, 0x07, Fits, Ending::Success, Grey, 0, "",
         "FIT/DDDDDDDD/DDDDDDDD/DDDDDDDD/"
         "DDDDDDDD/DDDDDDDD/DDDDDDDD/DDDDD/"
         "LASTTIME.TXT"},
        {"BLINK", 0, 0x9F, "", Ending::Success, Blue, 0, "", "BLINK/LASTTIME.TXT"},
        // An older, longer record there: written over and cut to 64 bytes.
        {"OVER", 0, 0x07, "", Ending::Success, Grey, 0, "", "OVER/LASTTIME.TXT"},
        {"REDIR", 0, 0x07, "", Ending::Success, Grey, 0, "", "REDIR/LASTTIME.TXT", true},
        {"NODIR", 0, 0x07, "C:\\NONE", Ending::Failure, GreyFailure, 1, "C:\\NONE\\LASTTIME.TXT",
         ""},
        {"INWAY", 0, 0x07, "", Ending::Failure, GreyFailure, 1, "LASTTIME.TXT", ""},
        {"LONG", 0, 0x07, TooLong, Ending::Failure, GreyFailure, 1, TooLong + "\\LASTTIME.TXT", ""},
        {"CUT", 0, 0x07, CutTail, Ending::Failure, GreyFailure, 1, "C:\\CUT\\ABC\\LASTTIME.TXT",
         ""},
        {"CUTSW", 0, 0x07, CutAfterSwitches, Ending::Failure, GreyFailure, 1, "LASTTIME.TXT", ""},
        // Nothing on the PC screen obeys a control sequence: DEL and 128-255 show as typed.
        {"GLYPHS", 0, 0x07, "C:\\NO\x7f\xb0\xe9", Ending::Failure, GreyFailure, 1,
         "C:\\NO\x7f\xb0\xe9\\LASTTIME.TXT", ""},
        {"BLUE", 0, 0x17, "C:\\NONE", Ending::Failure, BlueFailure, 1, "C:\\NONE\\LASTTIME.TXT",
         ""},
        // Long options are directory names on DOS, as every longer argument is.
        {"VERSION", 0, 0x07, "--version", Ending::Failure, GreyFailure, 1,
         "--version\\LASTTIME.TXT", ""},
        {"LONGHELP", 0, 0x07, "--help", Ending::Failure, GreyFailure, 1, "--help\\LASTTIME.TXT",
         ""},
        {"HELP1", 0, 0x07, "/H", Ending::Help, GreyHelp, 2, "", ""},
        {"HELP2", 0, 0x07, "/h", Ending::Help, GreyHelp, 2, "", ""},
        {"HELP3", 0, 0x07, "-H", Ending::Help, GreyHelp, 2, "", ""},
        {"HELP4", 0, 0x07, "-h", Ending::Help, GreyHelp, 2, "", ""},
        {"HELP5", 0, 0x07, "/?", Ending::Help, GreyHelp, 2, "", ""},
        {"HELP6", 0, 0x07, "-?", Ending::Help, GreyHelp, 2, "", ""},
        {"HELPBLUE", 0, 0x17, "/?", Ending::Help, BlueHelp, 2, "", ""},
        // On the bottom row every line end scrolls: the new lines are blank in its attribute.
        {"BOTTOM", Rows - 1, 0x07, "", Ending::Success, Grey, 0, "", "BOTTOM/LASTTIME.TXT"},
        {"BOTTOMF", Rows - 1, 0x17, "C:\\NONE", Ending::Failure, BlueFailure, 1,
         "C:\\NONE\\LASTTIME.TXT", ""},
        {"BOTTOMH", Rows - 1, 0x07, "/?", Ending::Help, GreyHelp, 2, "", ""},
        // The program's own code runs with hardware interrupts masked: every ending as without.
        {"TOK", 0, 0x07, "", Ending::Success, Grey, 0, "", "TOK/LASTTIME.TXT", false, true},
        {"TFAIL", 0, 0x07, "C:\\NONE", Ending::Failure, GreyFailure, 1, "C:\\NONE\\LASTTIME.TXT",
         "", false, true},
        {"THELP", 0, 0x07, "/?", Ending::Help, GreyHelp, 2, "", "", false, true},
    };
    return cases;
}

const std::string OldRecord = Record1992();

Screen ExpectedScreen(const Case& c) {
    return ExpectedScreen(c.row, c.start, c.ending, c.attributes, c.path);
}

using Snapshot = std::map<std::string, std::string>; // path under C: -> content, or "<dir>"

Snapshot Take(const fs::path& drive) {
    Snapshot snapshot;
    for (const auto& entry : fs::recursive_directory_iterator(drive)) {
        const std::string name = fs::relative(entry.path(), drive).generic_string();
        if (name.starts_with("OUT")) {
            continue;
        }
        snapshot[name] = entry.is_directory() ? "<dir>" : ReadFile(entry.path());
    }
    return snapshot;
}

std::string BatchFile() {
    std::ostringstream batch;
    batch << "@ECHO OFF\r\n\\SCREEN HOOK\r\n";
    int label = 0;
    bool timer = false;
    for (const Case& c : Cases()) {
        ++label;
        const std::string result = "\\OUT\\" + c.name;
        if (c.underTimer && !timer) {
            batch << "\\TIMER\r\n";
            timer = true;
        }
        batch << "CLS\r\nCD \\" << c.name << "\r\n";
        batch << "\\SCREEN AT " << c.row << " " << std::hex << std::uppercase << std::setw(2)
              << std::setfill('0') << int(c.start) << std::dec << "\r\n";
        batch << "\\DOVRIN.EXE " << c.arguments;
        if (c.redirected) {
            batch << " >" << result << ".OUT";
        }
        batch << "\r\n";
        // IF ERRORLEVEL n is true for n and above; only the status found is written.
        for (int status = 3; status >= 1; --status) {
            batch << "IF ERRORLEVEL " << status << " GOTO C" << label << "S" << status << "\r\n";
        }
        for (int status = 0; status <= 3; ++status) {
            if (status > 0) {
                batch << ":C" << label << "S" << status << "\r\n";
            }
            batch << "ECHO " << status << " >" << result << ".ST\r\nGOTO C" << label << "D\r\n";
        }
        batch << ":C" << label << "D\r\n\\SCREEN DUMP " << result << ".SCR\r\n";
    }
    if (timer) {
        batch << "\\TIMER \\OUT\\COUNTS\r\n";
    }
    return batch.str();
}

// The cases take a few seconds; a DOSBox still running after this has hung.
constexpr int DosBoxSeconds = 60;

// One DOSBox run for every case, made once for all the tests below.
class DosBox : public testing::Test {
  protected:
    static fs::path Root;
    static Snapshot Before;
    static Snapshot After;

    static fs::path Drive() { return Root / "C"; }

    static void SetUpTestSuite() {
        std::string pattern = TempPattern("dovrin-dos");
        ASSERT_NE(mkdtemp(pattern.data()), nullptr) << pattern << ": " << std::strerror(errno);
        Root = pattern;
        const fs::path drive = Drive();
        fs::create_directories(drive / "OUT");
        // DOVRIN.EXE as a DOS user gets it, from the ZIP.
        fs::create_directories(Root / "ZIP");
        const std::string unpack = "cd " + (Root / "ZIP").string() +
                                   " && " DOVRIN_CMAKE " -E tar xf " DOVRIN_DOS_BUILD "/DOVRIN.ZIP";
        ASSERT_EQ(std::system(unpack.c_str()), 0);
        fs::copy_file(Root / "ZIP" / "DOVRIN.EXE", drive / "DOVRIN.EXE");
        fs::copy_file(fs::path(DOVRIN_DOS_BUILD) / "SCREEN.EXE", drive / "SCREEN.EXE");
        fs::copy_file(fs::path(DOVRIN_DOS_BUILD) / "TIMER.COM", drive / "TIMER.COM");
        for (const Case& c : Cases()) {
            fs::create_directories(drive / c.name);
            if (c.name.starts_with("HELP")) {
                WriteFile(drive / c.name / "LASTTIME.TXT", OldRecord); // must stay as it is
            }
            if (c.name == "OVER") {
                WriteFile(drive / c.name / "LASTTIME.TXT", std::string(100, 'o'));
            }
        }
        for (const char* directory :
             {"TRAIL/SUB", "SWITCH/IN", "AFTER/IN", "INWAY/LASTTIME.TXT", "CUT/ABC", "CUT/ABCDEF",
              "FIT/DDDDDDDD/DDDDDDDD/DDDDDDDD/DDDDDDDD/DDDDDDDD/"
              "DDDDDDDD/DDDDD",
              "LONG/DDDDDDDD/DDDDDDDD/DDDDDDDD/DDDDDDDD/DDDDDDDD/"
              "DDDDDDDD/DDDDDD"}) {
            fs::create_directories(drive / directory);
        }
        WriteFile(drive / "RUN.BAT", BatchFile());
        Before = Take(drive);

        // The clock starts at a set instant and runs on. DOSBox's own exit status says
        // nothing; timeout catches a run that hangs the emulator.
        const std::string command =
            "cd " + Root.string() +
            " && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy TZ=UTC timeout " +
            std::to_string(DosBoxSeconds) +
            " env"
            " LD_PRELOAD=" DOVRIN_FAKETIME_LIBRARY " FAKETIME='@1992-03-03 09:05:07'"
            " FAKETIME_DONT_FAKE_MONOTONIC=1 " DOVRIN_DOSBOX " -conf " DOVRIN_DOSBOX_CONF
            " -c 'mount c " +
            drive.string() + "' -c 'c:' -c 'call RUN.BAT' -c 'exit' >dosbox.log 2>&1";
        const auto begin = std::chrono::steady_clock::now();
        const int status = std::system(command.c_str());
        const auto elapsed = std::chrono::steady_clock::now() - begin;
        std::cout << "DOSBox ran " << Cases().size() << " cases in "
                  << std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()
                  << " ms\n";
        ASSERT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 124)
            << "timed out: DOSBox was ended after " << DosBoxSeconds << " s\n"
            << ReadFile(Root / "dosbox.log");
        ASSERT_EQ(status, 0) << ReadFile(Root / "dosbox.log");
        After = Take(drive);
    }

    static void TearDownTestSuite() {
        if (!Root.empty()) {
            fs::remove_all(Root);
        }
    }

    static fs::path Result(const Case& c, const char* suffix) {
        return Drive() / "OUT" / (c.name + suffix);
    }
};

fs::path DosBox::Root;
Snapshot DosBox::Before;
Snapshot DosBox::After;

TEST_F(DosBox, EachCaseEndsWithItsStatus) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        const std::string status = ReadFile(Result(c, ".ST"));
        ASSERT_FALSE(status.empty()) << "the case did not run";
        EXPECT_EQ(status[0] - '0', c.status);
    }
}

TEST_F(DosBox, EveryCellOfTheScreenAndTheCursor) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        const std::string dump = ReadFile(Result(c, ".SCR"));
        ASSERT_EQ(dump.size(), DumpSize);
        ExpectScreen(dump, ExpectedScreen(c));
    }
}

// The bell goes to the video BIOS, which sounds it on a PC and shows nothing; DOSBox makes no
// sound of it, so the helper counts the calls.
TEST_F(DosBox, OneBellCallOnAFailureAndNoneOtherwise) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        const std::string dump = ReadFile(Result(c, ".SCR"));
        ASSERT_EQ(dump.size(), DumpSize);
        EXPECT_EQ(int(dump.back()), c.ending == Ending::Failure ? 1 : 0);
    }
}

TEST_F(DosBox, ARecordOfSixtyFourBytesAtTheSetDate) {
    for (const Case& c : Cases()) {
        if (c.writes.empty()) {
            continue;
        }
        SCOPED_TRACE(c.name);
        const auto record = After.find(c.writes);
        ASSERT_NE(record, After.end());
        // The clock runs on from the set instant, which DOS reads a tick early: the seconds
        // are those of the moment the case ran.
        const std::string& text = record->second;
        ASSERT_EQ(text.size(), 64u);
        const int second = std::atoi(text.substr(53, 2).c_str());
        EXPECT_GE(second, 6);
        EXPECT_LE(second, 59);
        std::string expected = OldRecord;
        expected.replace(53, 2, text.substr(53, 2));
        EXPECT_EQ(text, expected);
    }
}

// Only the records the cases name are written: nothing is created on a failure, an existing
// record survives the help screen, and a directory in the way stays a directory.
TEST_F(DosBox, NothingElseOnTheDriveChanges) {
    std::set<std::string> writes;
    for (const Case& c : Cases()) {
        writes.insert(c.writes);
    }
    std::set<std::string> paths;
    for (const auto& [path, content] : Before) {
        paths.insert(path);
    }
    for (const auto& [path, content] : After) {
        paths.insert(path);
    }
    for (const std::string& path : paths) {
        if (writes.count(path) == 0) {
            EXPECT_EQ(Before.count(path), After.count(path)) << path;
            EXPECT_EQ(Before[path], After[path]) << path;
        }
    }
    EXPECT_EQ(After.count("NONE"), 0u);
    EXPECT_EQ(After["INWAY/LASTTIME.TXT"], "<dir>");
    EXPECT_EQ(After["HELP1/LASTTIME.TXT"], OldRecord);
}

// TIMER.COM's three counts: its ticks, those in the program's own code, and of those the ones
// that found the program running with interrupts enabled (anywhere but at a CLI). DOSBox's DOS
// and BIOS are the emulator's own code, where no interrupt comes: with the program's masked,
// the ticks wait for the shell's code, and few are counted (some 20 here, some 450 before).
TEST_F(DosBox, TheTimerNeverFoundTheProgramsCodeRunningWithInterruptsEnabled) {
    const std::string counts = ReadFile(Drive() / "OUT" / "COUNTS");
    ASSERT_EQ(counts.size(), 6u);
    const auto word = [&](std::size_t at) {
        return int(static_cast<unsigned char>(counts[at])) |
               int(static_cast<unsigned char>(counts[at + 1])) << 8;
    };
    std::cout << "TIMER.COM: " << word(0) << " ticks, " << word(2) << " in DOVRIN.EXE's code, "
              << word(4) << " with interrupts enabled\n";
    EXPECT_GT(word(0), 0) << "the timer never ran";
    EXPECT_EQ(word(4), 0);
}

TEST_F(DosBox, TheZipHoldsTheProgramAndAShortTextWithDosLineEnds) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(Root / "ZIP")) {
        names.insert(entry.path().filename().string());
    }
    EXPECT_EQ(names, (std::set<std::string>{"DOVRIN.EXE", "DOVRIN.TXT"}));
    const std::string text = ReadFile(Root / "ZIP" / "DOVRIN.TXT");
    ASSERT_FALSE(text.empty());
    EXPECT_TRUE(text.ends_with("\r\n"));
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) {
        ASSERT_TRUE(at > 0 && text[at - 1] == '\r') << "a line end without CR at byte " << at;
    }
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // 79 columns and the CR: TYPE shows a line of 80 and then an empty row.
        EXPECT_LE(line.size(), 80u) << line;
    }
}

TEST_F(DosBox, RedirectingStandardOutputCapturesNothing) {
    for (const Case& c : Cases()) {
        if (c.redirected) {
            EXPECT_TRUE(fs::exists(Result(c, ".OUT")));
            EXPECT_EQ(ReadFile(Result(c, ".OUT")), "");
        }
    }
}

} // namespace
