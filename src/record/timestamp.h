// The record's date-and-time text: Www Mmm DD HH:MM:SS YYYY.
#pragma once

#include "base/text.h"
#include "host/host.h"

#include <cstddef>
#include <cstdint>

inline constexpr std::size_t TimestampLength = 24;

// Decimal, no sign or blanks; a single digit gets a leading "0".
Text TwoDigits(std::uint16_t n);

// HH:MM:SS of the reading; hundredths are dropped, never rounded.
Text FormatClock(const HostClockReading& reading);

// The whole text of one reading; empty when the reading does not give the 24 characters (a
// year outside 1000-9999, a field out of range).
Text FormatReading(const HostClockReading& reading);

// Reads the clock once and formats date and time from that one reading, so a run across
// midnight never joins one day's date with the next day's time. Empty when the clock cannot be
// read or shown.
Text FormatTimestamp();
