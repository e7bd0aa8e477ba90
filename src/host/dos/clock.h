// One reading of the clock from DOS's two calls, kept apart from the calls themselves so that
// it can be tried with readings made up for the purpose.
#pragma once

#include "host/host.h"

#include <cstdint>

// What INT 21h 2Ah gives.
struct DosDate {
    std::uint16_t year;
    std::uint8_t month;
    std::uint8_t day;
    std::uint8_t dayOfWeek; // 0 = Sunday
};

// What INT 21h 2Ch gives.
struct DosTime {
    std::uint8_t hour;
    std::uint8_t minute;
    std::uint8_t second;
    std::uint8_t hundredths;
};

// Date, time, date again: when the dates differ midnight passed between them, so the time is
// read once more and goes with the second date.
HostClockReading DosClockReading(DosDate (*readDate)(), DosTime (*readTime)());
