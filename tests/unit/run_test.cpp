#include "run/run.h"

#include "console/console.h"
#include "fake_host.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string Banner =
    "\x1b[96mDOVRIN.EXE v2.0\x1b[93m - Copyright (C) the dovrin developers.\r\n"
    "\x1b[95mCreates a clone of PostLink's LASTTIME.TXT file.\r\n";

TEST(RunSequence, BannerRecordSuccessAndStatus0) {
    ResetFake();
    EXPECT_EQ(RunToEnd([] { RunSequence(); }), 0);
    EXPECT_EQ(Fake().screen, Banner + "\x1b[92mSuccessful!\r\n\x1b[0m");
    EXPECT_EQ(Fake().file.size(), 64u);
    EXPECT_EQ(CurrentAttribute, 0x07);
}

TEST(RunSequence, EachEndingPutsBackWhatItShould) {
    struct Case {
        const char* name;
        std::vector<const char*> tail;
        FileFault fault;
        int status;
        TextAttribute endAttribute;
        const char* lastLine;
    };
    const Case cases[] = {
        {"success", {}, FileFault::None, 0, 0x9E & 0x7F, "Successful!\r\n"},
        {"failure", {}, FileFault::Write, 1, 0x1E, "LASTTIME.TXT!\r\n\a\x1b[39;25m\r\n"},
        {"help", {"/?"}, FileFault::None, 2, 0x1F, "help text.\r\n"},
    };
    for (const Case& c : cases) {
        ResetFake();
        Fake().console.cellAttribute = 0x9E; // blinking yellow on blue under the cursor
        Fake().tail = c.tail;
        Fake().fault = c.fault;
        EXPECT_EQ(RunToEnd([] { RunSequence(); }), c.status) << c.name;
        EXPECT_EQ(CurrentAttribute, c.endAttribute) << c.name;
        const std::string& screen = Fake().screen;
        EXPECT_EQ(screen.rfind("\x1b[96mDOVRIN.EXE v2.0", 0), 0u) << c.name;
        EXPECT_NE(screen.find(c.lastLine), std::string::npos) << c.name << ": " << screen;
        EXPECT_EQ(screen.find("Successful!") != std::string::npos, c.status == 0) << c.name;
        EXPECT_EQ(Fake().calls.empty(), c.status == 2) << c.name;
    }
}

} // namespace
