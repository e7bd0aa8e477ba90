// Clock readings that cannot give the 24 characters of a stamp: the reading of 1992-03-03
// 09:05:07, a Tuesday, with one field past its range. The day and month names must never be
// read past their tables.
#pragma once

#include "fake_host.h"

#include <vector>

struct NamedReading {
    const char* name;
    HostClockReading reading;
};

inline const std::vector<NamedReading> ImpossibleReadings = {
    {"year 999", Reading(999, 3, 3, 2, 9, 5, 7)},
    {"year 10000", Reading(10000, 3, 3, 2, 9, 5, 7)},
    {"year 65535", Reading(65535, 3, 3, 2, 9, 5, 7)},
    {"day of week 7", Reading(1992, 3, 3, 7, 9, 5, 7)},
    {"month 0", Reading(1992, 0, 3, 2, 9, 5, 7)},
    {"month 13", Reading(1992, 13, 3, 2, 9, 5, 7)},
    {"day 0", Reading(1992, 3, 0, 2, 9, 5, 7)},
    {"day 32", Reading(1992, 3, 32, 2, 9, 5, 7)},
    {"hour 24", Reading(1992, 3, 3, 2, 24, 5, 7)},
    {"minute 60", Reading(1992, 3, 3, 2, 9, 60, 7)},
    {"second 61", Reading(1992, 3, 3, 2, 9, 5, 61)},
};
