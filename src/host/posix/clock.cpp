/*
 * Breaks a timespec down into local calendar fields, storing them only after the conversion and
 * the year check have passed.
 */
#include "host/posix/clock.h"

// Hundredths are truncated, not rounded: 999999999 ns gives 99.
bool LocalReading(const timespec& now, HostClockReading* reading) {
    tm local{};
    if (localtime_r(&now.tv_sec, &local) == nullptr) {
        return false;
    }
    // tm_year + 1900 overflows an int near its end; widen first.
    const long long year = static_cast<long long>(local.tm_year) + 1900;
    // A tm_year of 63636 makes 65536, which the 16-bit cast below would wrap to year 0.
    if (year < 0 || year > 0xFFFF) {
        return false;
    }
    *reading = {
        static_cast<std::uint16_t>(year),
        static_cast<std::uint16_t>(local.tm_mon + 1),
        static_cast<std::uint16_t>(local.tm_mday),
        static_cast<std::uint16_t>(local.tm_wday),
        static_cast<std::uint16_t>(local.tm_hour),
        static_cast<std::uint16_t>(local.tm_min),
        static_cast<std::uint16_t>(local.tm_sec),
        static_cast<std::uint16_t>(now.tv_nsec / 10000000),
    };
    return true;
}
