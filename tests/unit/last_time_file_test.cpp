#include "record/last_time_file.h"

#include "console/console.h"
#include "fake_host.h"
#include "run/run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string Record = "Last successful transfer with hub : Tue Mar 03 09:05:07 1992\r\n\r\n";

// A console after the banner: light magenta over the blue the run started in.
void StartConsole() {
    ResetFake();
    Fake().console.cellAttribute = 0x17;
    ConsoleStart();
    SavedAttribute = CurrentAttribute;
    SetColor(13);
}

TEST(WriteLastTimeFile, CreatesThenReadsTheClockThenWritesThe64BytesAndCloses) {
    StartConsole();
    EXPECT_EQ(RunToEnd([] { WriteLastTimeFile("C:\\PL\\LASTTIME.TXT"); }), -1);
    const std::vector<std::string> calls = {"create C:\\PL\\LASTTIME.TXT", "clock", "write 64",
                                            "close"};
    EXPECT_EQ(Fake().calls, calls);
    EXPECT_EQ(Fake().file, Record);
    EXPECT_EQ(Fake().file.size(), 64u);
    EXPECT_FALSE(Fake().fileOpen);
    EXPECT_EQ(Fake().screen, "");
    EXPECT_EQ(CurrentAttribute, 0x1D);
}

TEST(WriteLastTimeFile, EveryFailureEndsWithTheOneReportAndStatus1) {
    struct Case {
        FileFault fault;
        std::vector<std::string> calls;
        std::string onDisk;
    };
    const Case cases[] = {
        // Nothing opened, so nothing to write or close.
        {FileFault::Create, {"create LASTTIME.TXT", "clock"}, ""},
        // A failed write still closes the file.
        {FileFault::Write, {"create LASTTIME.TXT", "clock", "write 64", "close"}, ""},
        {FileFault::ShortWrite,
         {"create LASTTIME.TXT", "clock", "write 64", "close"},
         Record.substr(0, 32)},
        {FileFault::Close, {"create LASTTIME.TXT", "clock", "write 64", "close"}, Record},
    };
    for (const Case& c : cases) {
        StartConsole();
        Fake().fault = c.fault;
        EXPECT_EQ(RunToEnd([] { WriteLastTimeFile("LASTTIME.TXT"); }), 1);
        EXPECT_EQ(Fake().calls, c.calls);
        EXPECT_EQ(Fake().file, c.onDisk);
        EXPECT_FALSE(Fake().fileOpen);
        // Light red, blinking, on the blue in force (the terminal's own background); the bell; an
        // empty line in the saved colours.
        EXPECT_EQ(Fake().screen, "\x1b[91;5mUnable to write LASTTIME.TXT!\r\n\a\x1b[39;25m\r\n");
        EXPECT_EQ(CurrentAttribute, SavedAttribute);
    }
}

TEST(ReportWriteFailure, ShowsAPathTooLongToHoldWhole) {
    StartConsole();
    const std::string directory(100, 'd');
    EXPECT_EQ(RunToEnd([&] { ReportWriteFailure(directory, "\\LASTTIME.TXT"); }), 1);
    EXPECT_NE(Fake().screen.find("Unable to write " + directory + "\\LASTTIME.TXT!\r\n\a"),
              std::string::npos);
    EXPECT_TRUE(Fake().calls.empty());
}

} // namespace
