/*
 * Joins separately read dates and times into one reading that holds together across midnight.
 */
#include "host/dos/clock.h"

namespace {

bool SameDate(const DosDate& a, const DosDate& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day && a.dayOfWeek == b.dayOfWeek;
}

} // namespace

HostClockReading DosClockReading(DosDate (*readDate)(), DosTime (*readTime)()) {
    const DosDate first = readDate();
    DosTime time = readTime();
    const DosDate date = readDate();
    if (!SameDate(first, date)) {
        // A 23:59:59 read just before midnight, paired with the new date, would be almost a day
        // ahead.
        time = readTime();
    }
    return {date.year, date.month,  date.day,    date.dayOfWeek,
            time.hour, time.minute, time.second, time.hundredths};
}
