// The DOS host's record file and command tail, through its host calls and the run's own rules,
// against DOS calls that a test makes fail one step at a time.
#include "expected.h"
#include "fake_services.h"
#include "host/host.h"
#include "record/last_time_file.h"
#include "run/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr const char* Path = "C:\\PL\\LASTTIME.TXT";
const std::string Older(100, 'o'); // an older, longer record
const std::string Opened = std::string("open ") + Path + "\n";
const std::string Created = Opened + "create " + Path + "\n";

// Sets the fake up and starts the host, which asks DOS its version.
void Start(const FakeDos& dos) {
    Dos() = dos;
    HostStart(0, nullptr);
}

FakeDos Existing(std::string content, std::uint16_t version = 0x070A) {
    FakeDos dos;
    dos.file = std::move(content);
    dos.version = version;
    return dos;
}

// Open or create, the 64 bytes, the one write of nothing that cuts, a commit from DOS 3.3
// on, the close.
TEST(DosRecord, WrittenOverFromItsStartThenCutThenCommitted) {
    FakeDos missing;
    missing.exists = false;
    const std::string written = "write 64\nwrite 0\ncommit\nclose\n";
    const std::string uncommitted = "write 64\nwrite 0\nclose\n";
    struct Case {
        const char* name;
        FakeDos dos;
        std::string calls;
    };
    const Case cases[] = {
        {"a longer record", Existing(Older), Opened + written},
        {"a shorter file", Existing("short"), Opened + written},
        {"an empty file", Existing(""), Opened + written},
        {"no file yet", missing, Created + written},
        {"DOS 3.30 commits", Existing(Older, 0x031E), Opened + written},
        {"DOS 3.20 has no commit", Existing(Older, 0x0314), Opened + uncommitted},
        {"DOS 3.10 has no commit", Existing(Older, 0x030A), Opened + uncommitted},
    };
    for (const Case& c : cases) {
        Start(c.dos);
        EXPECT_TRUE(WriteLastTimeFile(Path)) << c.name;
        EXPECT_EQ(Dos().calls, c.calls) << c.name;
        EXPECT_EQ(Dos().file, Record1992()) << c.name;
        EXPECT_FALSE(Dos().open) << c.name;
    }
}

// A failure of any step is a failure, nothing is tried again, and a file that was opened is
// closed. Only a file that is not there is created: a refused open never empties one.
TEST(DosRecord, EachFailingStepIsAFailureAndAnOpenedFileIsClosed) {
    const std::string unwritten = "write 64\ncommit\nclose\n";
    const std::string all = "write 64\nwrite 0\ncommit\nclose\n";
    struct Case {
        const char* name;
        bool exists;
        DosStep failing;
        std::uint16_t error;
        std::string calls;
        bool unchanged; // the older record is still there, whole
    };
    const Case cases[] = {
        {"a read-only file", true, DosStep::Open, AccessDenied, Opened, true},
        {"no such directory", true, DosStep::Open, PathNotFound, Opened, true},
        {"a critical error on the open", true, DosStep::Open, FailedOnCriticalError, Opened, true},
        {"the create fails", false, DosStep::Create, AccessDenied, Created, false},
        {"the write fails", true, DosStep::Write, FailedOnCriticalError, Opened + unwritten, true},
        {"a short write", true, DosStep::ShortWrite, 0, Opened + unwritten, false},
        {"the cut fails", true, DosStep::Cut, FailedOnCriticalError, Opened + all, false},
        {"the commit fails", true, DosStep::Commit, FailedOnCriticalError, Opened + all, false},
        {"the close fails", true, DosStep::Close, FailedOnCriticalError, Opened + all, false},
    };
    for (const Case& c : cases) {
        FakeDos dos = Existing(c.exists ? Older : "");
        dos.exists = c.exists;
        dos.failing = c.failing;
        dos.error = c.error;
        Start(dos);
        EXPECT_FALSE(WriteLastTimeFile(Path)) << c.name;
        EXPECT_EQ(Dos().calls, c.calls) << c.name;
        EXPECT_FALSE(Dos().open) << c.name;
        if (c.unchanged) {
            EXPECT_EQ(Dos().file, Older) << c.name;
        }
    }
}

// The tail is read by its length byte; a NUL in it separates like a blank. DOS passes at most
// 126 characters, so a tail that long may have been cut: only a directory that ends before its
// end is taken.
TEST(DosTail, ReadByItsLengthByteAndNotTrustedWhereItMayHaveBeenCut) {
    const std::string dir(66, 'd');
    const std::string path = dir + "\\LASTTIME.TXT";
    constexpr CommandAction Write = CommandAction::UseTarget;
    constexpr CommandAction Cut = CommandAction::PathMayBeCut;
    struct Case {
        const char* name;
        std::string characters;
        std::uint8_t length;
        CommandAction action;
        std::string path;
    };
    const Case cases[] = {
        {"a directory", " C:\\PL", 6, Write, "C:\\PL\\LASTTIME.TXT"},
        {"no tail", "", 0, Write, "LASTTIME.TXT"},
        {"past the length byte", " C:\\PL D:\\X", 6, Write, "C:\\PL\\LASTTIME.TXT"},
        {"cut short by the length byte", " C:\\PL", 3, Write, "C:\\LASTTIME.TXT"},
        {"a NUL before the directory", std::string(" \0C:\\PL", 7), 7, Write,
         "C:\\PL\\LASTTIME.TXT"},
        {"a NUL between switches", std::string(" /X\0/H", 6), 6, CommandAction::ShowHelp, ""},
        {"a NUL after the directory", std::string(" C:\\PL\0D:\\X", 11), 11, Write,
         "C:\\PL\\LASTTIME.TXT"},
        {"125 characters", std::string(59, ' ') + dir, 125, Write, path},
        {"126, the directory at the end", std::string(60, ' ') + dir, 126, Cut, path},
        {"127, the directory at the end", std::string(61, ' ') + dir, 127, Cut, path},
        {"126, a blank at the end", std::string(59, ' ') + dir + " ", 126, Write, path},
        {"126, blanks alone", std::string(126, ' '), 126, Cut, "LASTTIME.TXT"},
        {"125, blanks alone", std::string(125, ' '), 125, Write, "LASTTIME.TXT"},
    };
    for (const Case& c : cases) {
        ASSERT_LE(c.characters.size(), 127u) << c.name;
        FakeDos dos;
        Dos() = dos;
        SetTail(c.length, c.characters);
        HostStart(0, nullptr);
        const CommandOutcome outcome = DecideCommandLine(HostCommandTail());
        EXPECT_EQ(outcome.action, c.action) << c.name;
        if (c.action != CommandAction::ShowHelp) {
            EXPECT_EQ(std::string(outcome.path) + std::string(outcome.pathEnd), c.path) << c.name;
        }
    }
}

// Each write starts where the cursor is then: a line DOS wrote between two of the run's writes
// (its disk-swap prompt, the ^C of a Ctrl-C) stays whole, and the run's text follows it.
TEST(DosScreen, EachWriteStartsAtTheCursorWhereItIsThen) {
    struct Case {
        const char* name;
        std::string dos;     // what DOS writes on row 1 between the writes, at column 0
        std::uint8_t row;    // where DOS leaves the cursor
        std::uint8_t column; // on that row
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"DOS wrote nothing", "", 1, 0, {"Banner", "Successful!", ""}},
        {"a line of DOS's", "^C", 2, 0, {"Banner", "^C", "Successful!"}},
        {"DOS stopped inside its line",
         "Press any key",
         1,
         14,
         {"Banner", "Press any key Successful!", ""}},
    };
    for (const Case& c : cases) {
        PcScreen() = {};
        PcScreen().attributes[0][0] = 0x17;
        const HostConsole console = HostOpenConsole();
        EXPECT_EQ(console.cellAttribute, 0x17) << c.name;
        HostWriteConsole("Banner\r\n", 8);
        EXPECT_EQ(PcScreen().row, 1) << c.name;
        EXPECT_EQ(PcScreen().column, 0) << c.name;
        for (std::size_t i = 0; i < c.dos.size(); ++i) {
            PcScreen().glyphs[1][i] = static_cast<unsigned char>(c.dos[i]);
        }
        PcScreen().row = c.row;
        PcScreen().column = c.column;
        const std::string ending = "Successful!";
        HostWriteConsole(ending.data(), ending.size());
        for (std::size_t row = 0; row < c.rows.size(); ++row) {
            EXPECT_EQ(ScreenRow(int(row)), c.rows[row]) << c.name << ", row " << row;
        }
        EXPECT_EQ(PcScreen().row, c.row) << c.name;
        EXPECT_EQ(PcScreen().column, c.column + ending.size()) << c.name;
    }
}

} // namespace
