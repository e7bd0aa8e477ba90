/*
 * Checks WriteLastTimeFile against the fake host: its result, the order of its calls, and the
 * bytes left in the file. The tests set up the one shared fake, make the call and then read the
 * same fake back, so ResetFake has to come before each setup. The runs cover success over various
 * old contents, a fault at each file step, and clock readings that give no stamp.
 */
#include "record/last_time_file.h"

#include "expected.h"
#include "fake_host.h"
#include "impossible_readings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The success test sets no reading, so this text has to match the time the fake gives after a
// reset.
const std::string Record = Record1992();
// What an earlier run left: a record of another day, and more after it.
const std::string Older = RecordOf("Sun Dec 20 12:00:59 2026") + std::string(36, 'x');

// The order matters: the clock comes before the create, so a bad reading cannot cost the old
// record, and the cut follows the write.
const std::vector<std::string> AllSteps = {"clock", "create C:\\PL\\LASTTIME.TXT", "write 64",
                                           "cut 64", "close"};

// Whatever the old length, 0, 5 or 500 bytes, the file must end as the record alone.
TEST(WriteLastTimeFile, ReadsTheClockFirstThenWritesOverTheOldRecordAndCutsIt) {
    for (const std::string& before :
         {std::string(), std::string("short"), Older, std::string(500, 'y')}) {
        ResetFake();
        Fake().file = before;
        EXPECT_TRUE(WriteLastTimeFile("C:\\PL\\LASTTIME.TXT")) << before.size();
        EXPECT_EQ(Fake().calls, AllSteps) << before.size();
        EXPECT_EQ(Fake().file, Record) << before.size();
        EXPECT_FALSE(Fake().fileOpen);
        EXPECT_EQ(Fake().screen, "") << "the record layer shows nothing";
    }
}

TEST(WriteLastTimeFile, EachFaultIsAFailureAndAnOpenedFileIsStillClosed) {
    struct Case {
        FileFault fault;
        std::vector<std::string> calls;
        std::string left; // what is in the file afterwards
    };
    // A failed write skips the cut but not the close. The short write leaves 32 new bytes, then
    // the old ones from offset 32; a failed cut leaves the whole new record with the old tail from
    // offset 64. A failed close reports failure though the record is complete.
    const Case cases[] = {
        // Nothing opened, so nothing to write or close.
        {FileFault::Create, {"clock", "create C:\\PL\\LASTTIME.TXT"}, Older},
        {FileFault::Write, {"clock", "create C:\\PL\\LASTTIME.TXT", "write 64", "close"}, Older},
        {FileFault::ShortWrite,
         {"clock", "create C:\\PL\\LASTTIME.TXT", "write 64", "close"},
         Record.substr(0, 32) + Older.substr(32)},
        {FileFault::Cut, AllSteps, Record + Older.substr(64)},
        {FileFault::Close, AllSteps, Record},
    };
    for (const Case& c : cases) {
        ResetFake();
        Fake().file = Older;
        Fake().fault = c.fault;
        // A scoped enum has no stream output, hence the cast: a 3 in a failure message is
        // ShortWrite.
        EXPECT_FALSE(WriteLastTimeFile("C:\\PL\\LASTTIME.TXT")) << int(c.fault);
        EXPECT_EQ(Fake().calls, c.calls) << int(c.fault);
        EXPECT_EQ(Fake().file, c.left) << int(c.fault);
        EXPECT_FALSE(Fake().fileOpen) << int(c.fault);
        EXPECT_EQ(Fake().screen, "") << int(c.fault);
    }
}

// A reading that does not give the 24 characters never reaches the file: no create, and an
// existing record stays as it was.
TEST(WriteLastTimeFile, AReadingThatCannotBeShownTouchesNothing) {
    // The caller prepares the fake first; a call list of "clock" alone shows that the file was
    // never opened.
    const auto expectNothingTouched = [](const char* name) {
        EXPECT_FALSE(WriteLastTimeFile("C:\\PL\\LASTTIME.TXT")) << name;
        EXPECT_EQ(Fake().calls, std::vector<std::string>{"clock"}) << name;
        EXPECT_EQ(Fake().file, Older) << name;
    };
    for (const NamedReading& c : ImpossibleReadings) {
        ResetFake();
        Fake().file = Older;
        Fake().readings = {c.reading};
        expectNothingTouched(c.name);
    }
    // Here the host itself fails to give local time, unlike the loop's readings, which arrive but
    // are out of range.
    ResetFake();
    Fake().file = Older;
    Fake().clockFails = true;
    expectNothingTouched("local time cannot be computed");
}

} // namespace
