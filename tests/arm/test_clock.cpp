// Preloaded into dovrin under qemu-user, where no libfaketime for ARM is at hand: the realtime
// clock reads FAKETIME as the end-to-end tests give it to libfaketime ("YYYY-MM-DD HH:MM:SS",
// local time, frozen). Where time_t was 32 bits, the old 32-bit clock_gettime fails with
// EOVERFLOW past 2038-01-19, as glibc's does, so a program built without 64-bit time fails
// there instead of passing for one built with it.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <dlfcn.h>

static_assert(sizeof(time_t) == 8, "the tests' clock is built with 64-bit time");

namespace {

enum class Fake { None, Read, Unreadable };

Fake FakeNow(timespec* now) {
    const char* fake = std::getenv("FAKETIME");
    if (fake == nullptr) {
        return Fake::None;
    }
    tm local{};
    if (std::sscanf(fake, "%d-%d-%d %d:%d:%d", &local.tm_year, &local.tm_mon, &local.tm_mday,
                    &local.tm_hour, &local.tm_min, &local.tm_sec) != 6) {
        return Fake::Unreadable;
    }
    local.tm_year -= 1900;
    local.tm_mon -= 1;
    local.tm_isdst = -1;
    now->tv_sec = std::mktime(&local);
    now->tv_nsec = 0;
    return now->tv_sec != -1 ? Fake::Read : Fake::Unreadable;
}

using ClockGettime = int (*)(clockid_t, timespec*);

#if __TIMESIZE == 32
constexpr const char* RealName = "__clock_gettime64";
#else
constexpr const char* RealName = "clock_gettime";
#endif

} // namespace

// With 64-bit time on a 32-bit ABI, <time.h> names this __clock_gettime64.
extern "C" int clock_gettime(clockid_t clock, timespec* now) noexcept {
    if (clock == CLOCK_REALTIME || clock == CLOCK_REALTIME_COARSE) {
        // A FAKETIME of another form (libfaketime's "@..." or "+1d") fails the run, never
        // passes it at the real time.
        switch (FakeNow(now)) {
        case Fake::Read:
            return 0;
        case Fake::Unreadable:
            errno = EINVAL;
            return -1;
        case Fake::None:
            break;
        }
    }
    static const auto real = reinterpret_cast<ClockGettime>(dlsym(RTLD_NEXT, RealName));
    if (real == nullptr) {
        errno = ENOSYS;
        return -1;
    }
    return real(clock, now);
}

#if __TIMESIZE == 32
struct Timespec32 {
    std::int32_t seconds;
    std::int32_t nanoseconds;
};

extern "C" int clock_gettime32(clockid_t clock, Timespec32* now) noexcept __asm__("clock_gettime");

extern "C" int clock_gettime32(clockid_t clock, Timespec32* now) noexcept {
    timespec wide{};
    if (clock_gettime(clock, &wide) != 0) {
        return -1;
    }
    if (wide.tv_sec > INT32_MAX) {
        errno = EOVERFLOW;
        return -1;
    }
    now->seconds = static_cast<std::int32_t>(wide.tv_sec);
    now->nanoseconds = static_cast<std::int32_t>(wide.tv_nsec);
    return 0;
}
#endif
