#include "host/dos/clock.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// What DOS's date and time calls give, call after call, and how often each was made.
std::vector<DosDate> Dates;
std::vector<DosTime> Times;
std::size_t DateCalls = 0;
std::size_t TimeCalls = 0;

DosDate NextDate() {
    return Dates.at(DateCalls++);
}

DosTime NextTime() {
    return Times.at(TimeCalls++);
}

HostClockReading Read(std::vector<DosDate> dates, std::vector<DosTime> times) {
    Dates = std::move(dates);
    Times = std::move(times);
    DateCalls = 0;
    TimeCalls = 0;
    return DosClockReading(NextDate, NextTime);
}

constexpr DosDate Monday{1992, 3, 2, 1};
constexpr DosDate Tuesday{1992, 3, 3, 2};
constexpr DosDate NewYear{1993, 1, 1, 5};
constexpr DosDate OldYear{1992, 12, 31, 4};

void ExpectReading(const HostClockReading& r, DosDate date, DosTime time) {
    EXPECT_EQ(r.year, date.year);
    EXPECT_EQ(r.month, date.month);
    EXPECT_EQ(r.day, date.day);
    EXPECT_EQ(r.dayOfWeek, date.dayOfWeek);
    EXPECT_EQ(r.hour, time.hour);
    EXPECT_EQ(r.minute, time.minute);
    EXPECT_EQ(r.second, time.second);
    EXPECT_EQ(r.hundredths, time.hundredths);
}

TEST(DosClockReading, TheSameDateTwiceGoesWithTheTimeBetween) {
    const HostClockReading r = Read({Tuesday, Tuesday}, {{9, 5, 7, 42}});
    ExpectReading(r, Tuesday, {9, 5, 7, 42});
    EXPECT_EQ(DateCalls, 2u);
    EXPECT_EQ(TimeCalls, 1u);
}

// Midnight between the date and the time: the time read after it would join Monday's date to
// Tuesday's 00:00, a day off. The second date goes with a time read after it.
TEST(DosClockReading, MidnightBetweenTheCallsTakesTheTimeAgainWithTheSecondDate) {
    struct Case {
        DosDate first;
        DosDate second;
        DosTime between;
        DosTime after;
    };
    const Case cases[] = {
        {Monday, Tuesday, {0, 0, 0, 0}, {0, 0, 0, 5}},
        {Monday, Tuesday, {23, 59, 59, 99}, {0, 0, 0, 1}}, // the time itself read before midnight
        {OldYear, NewYear, {0, 0, 0, 2}, {0, 0, 0, 3}},
    };
    for (const Case& c : cases) {
        const HostClockReading r = Read({c.first, c.second}, {c.between, c.after});
        ExpectReading(r, c.second, c.after);
        EXPECT_EQ(DateCalls, 2u);
        EXPECT_EQ(TimeCalls, 2u);
    }
}

} // namespace
