/*
 * Checks how a clock reading becomes the 24-character stamp, from padding a number to refusing a
 * reading that does not fit. Most cases put readings into the shared fake host, call
 * FormatTimestamp and compare its text, after a ResetFake that clears the previous case. Two of
 * the tests also count the clock reads, since a stamp must come from exactly one.
 */
#include "record/timestamp.h"

#include "fake_host.h"
#include "impossible_readings.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TwoDigits, PadsASingleDigitWithZeroAndLeavesLongerTextsAlone) {
    struct Case {
        std::uint16_t n;
        const char* expected;
    };
    // The edges are 9 to 10, where padding stops, and 99 to 100, where the text outgrows two
    // digits; 65535 is the largest value the type holds, five characters.
    const Case cases[] = {{0, "00"},  {3, "03"},  {9, "09"},    {10, "10"},      {31, "31"},
                          {59, "59"}, {99, "99"}, {100, "100"}, {65535, "65535"}};
    for (const Case& c : cases) {
        EXPECT_EQ(TwoDigits(c.n).View(), c.expected) << c.n;
    }
}

TEST(FormatTimestamp, FormatsOneReading) {
    struct Case {
        HostClockReading reading;
        const char* expected;
    };
    // The hundredths are dropped, never rounded: .99 stays in its second.
    const Case cases[] = {
        {Reading(1992, 3, 3, 2, 9, 5, 7, 42), "Tue Mar 03 09:05:07 1992"},
        {Reading(1992, 3, 31, 2, 0, 0, 0, 0), "Tue Mar 31 00:00:00 1992"},
        {Reading(1992, 3, 2, 1, 23, 59, 59, 99), "Mon Mar 02 23:59:59 1992"},
        {Reading(2026, 12, 20, 0, 12, 0, 59, 99), "Sun Dec 20 12:00:59 2026"},
        {Reading(1980, 1, 1, 2, 1, 2, 3, 0), "Tue Jan 01 01:02:03 1980"},
        {Reading(2024, 2, 29, 4, 6, 30, 0, 50), "Thu Feb 29 06:30:00 2024"},
        {Reading(2107, 12, 31, 6, 23, 59, 59, 0), "Sat Dec 31 23:59:59 2107"},
        // The edges of what fits in 24 characters, a leap second included.
        {Reading(1000, 1, 1, 3, 0, 0, 0, 0), "Wed Jan 01 00:00:00 1000"},
        {Reading(9999, 12, 31, 5, 23, 59, 60, 99), "Fri Dec 31 23:59:60 9999"},
    };
    for (const Case& c : cases) {
        ResetFake();
        Fake().readings = {c.reading};
        EXPECT_EQ(FormatTimestamp().View(), c.expected);
        // The count starts again at each reset, so 1 means one read for this stamp.
        EXPECT_EQ(Fake().clockReads, 1u);
    }
}

// The weekday is taken from the reading, not worked out from the date: 2000-01-01 was a Saturday,
// yet weekday 0 must give "Sun".
TEST(FormatTimestamp, EveryDayAndMonthName) {
    const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Twelve passes cover the months once and wrap the weekdays: i = 7 pairs "Sun" with "Aug".
    for (std::uint16_t i = 0; i < 12; ++i) {
        ResetFake();
        const auto weekday = static_cast<std::uint16_t>(i % 7);
        Fake().readings = {Reading(2000, static_cast<std::uint16_t>(i + 1), 1, weekday, 0, 0, 0)};
        const std::string text(FormatTimestamp().View());
        // In "Sun Jan 01 00:00:00 2000" the day name fills offsets 0 to 2 and the month name 4 to
        // 6, after a blank.
        EXPECT_EQ(text.substr(0, 3), days[weekday]);
        EXPECT_EQ(text.substr(4, 3), months[i]);
    }
}

// The clock passes midnight between any two readings: the stamp must still be one instant.
TEST(FormatTimestamp, DateAndTimeComeFromOneReadingAcrossMidnight) {
    ResetFake();
    // The second reading is handed out only if the clock is read again. Taking the date from the
    // first and the time from the second would give "Mon Mar 02 00:00:00 1992", almost a day
    // early.
    Fake().readings = {Reading(1992, 3, 2, 1, 23, 59, 59, 99), Reading(1992, 3, 3, 2, 0, 0, 0, 0)};
    EXPECT_EQ(FormatTimestamp().View(), "Mon Mar 02 23:59:59 1992");
    EXPECT_EQ(Fake().clockReads, 1u);
}

TEST(FormatTimestamp, AReadingThatCannotBeShownGivesNoText) {
    for (const NamedReading& c : ImpossibleReadings) {
        // Each reading is tried directly and then through the clock, and both ways must give empty
        // text, not a partial stamp.
        EXPECT_EQ(FormatReading(c.reading).View(), "") << c.name;
        ResetFake();
        Fake().readings = {c.reading};
        EXPECT_EQ(FormatTimestamp().View(), "") << c.name;
    }
    ResetFake();
    Fake().clockFails = true;
    EXPECT_EQ(FormatTimestamp().View(), "") << "local time cannot be computed";
}

} // namespace
