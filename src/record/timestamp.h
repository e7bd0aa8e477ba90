// The record's date-and-time text: Www Mmm DD HH:MM:SS YYYY.
#pragma once

#include "console/text.h"
#include "host/host.h"

#include <cstdint>
#include <string_view>

extern const std::string_view MonthNames[12]; // month 1 is MonthNames[0]
extern const std::string_view DayNames[7];    // 0 is Sunday

// Decimal, no sign or blanks; a single digit gets a leading "0".
Text TwoDigits(std::uint16_t n);

// HH:MM:SS of the reading; hundredths are dropped, never rounded.
Text FormatClock(const HostClockReading& reading);

// Reads the clock once and formats date and time from that one reading, so a run across
// midnight never joins one day's date with the next day's time.
Text FormatTimestamp();
