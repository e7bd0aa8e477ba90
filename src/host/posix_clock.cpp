/*
 * Breaks a timespec down into local calendar fields and hundredths of a second.
 */
#include "host/posix_clock.h"

HostClockReading LocalReading(const timespec& now) {
    tm local{};
    localtime_r(&now.tv_sec, &local);
    // tm counts years from 1900 and months from 0; 129999999 ns is cut to 12.
    return {
        static_cast<std::uint16_t>(local.tm_year + 1900),
        static_cast<std::uint16_t>(local.tm_mon + 1),
        static_cast<std::uint16_t>(local.tm_mday),
        static_cast<std::uint16_t>(local.tm_wday),
        static_cast<std::uint16_t>(local.tm_hour),
        static_cast<std::uint16_t>(local.tm_min),
        static_cast<std::uint16_t>(local.tm_sec),
        static_cast<std::uint16_t>(now.tv_nsec / 10000000),
    };
}
