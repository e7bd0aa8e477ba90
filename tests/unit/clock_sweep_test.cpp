// The timestamp of real clock readings, broken down as the POSIX host does it, against the C
// library's own formatter.
#include "host/posix/clock.h"
#include "record/timestamp.h"

#include "fake_host.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

class ClockSweep : public testing::Test {
  protected:
    void SetUp() override {
        const char* zone = std::getenv("TZ");
        savedZone = zone != nullptr ? zone : "";
        hadZone = zone != nullptr;
        setenv("TZ", "Europe/Berlin", 1);
        tzset();
    }
    void TearDown() override {
        if (hadZone) {
            setenv("TZ", savedZone.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

    // The number of readings in [from, to) stepped by `step` whose stamp differs from strftime's.
    static int Mismatches(std::time_t from, std::time_t to, std::time_t step) {
        int mismatches = 0;
        for (std::time_t t = from; t < to; t += step) {
            const timespec now{t, 999999999};
            HostClockReading reading{};
            EXPECT_TRUE(LocalReading(now, &reading));
            Fake().readings = {reading};
            Fake().clockReads = 0;
            const std::string ours(FormatTimestamp().View());
            tm local{};
            localtime_r(&t, &local);
            char theirs[64];
            std::strftime(theirs, sizeof theirs, "%a %b %d %H:%M:%S %Y", &local);
            if (ours != theirs && ++mismatches <= 5) {
                ADD_FAILURE() << "at " << t << ": " << ours << " != " << theirs;
            }
        }
        return mismatches;
    }

    std::string savedZone;
    bool hadZone = false;
};

TEST_F(ClockSweep, EverySecondOfADayWithAClockChange) {
    // 2026-10-25 00:00 in Berlin, a day of 25 hours, to the next midnight.
    const std::time_t start = 1792879200;
    EXPECT_EQ(Mismatches(start, start + 25 * 3600, 1), 0);
}

TEST_F(ClockSweep, OneReadingADayFrom1980To2107) {
    const std::time_t from = 315532800 + 11 * 3600; // 1980-01-01 11:00 UTC
    const std::time_t to = 4354819200;              // 2108-01-01 00:00 UTC
    EXPECT_EQ(Mismatches(from, to, 86400), 0);
}

} // namespace
