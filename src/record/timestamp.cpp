#include "record/timestamp.h"

const std::string_view MonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const std::string_view DayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

namespace {

Text Decimal(std::uint16_t n) {
    char digits[5];
    std::size_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + n % 10);
        n = static_cast<std::uint16_t>(n / 10);
    } while (n != 0);
    Text text;
    while (count > 0) {
        text.chars[text.length++] = digits[--count];
    }
    return text;
}

// A reading out of range (no real clock gives one) shows as "???", not as a stray entry.
std::string_view Name(const std::string_view* names, std::size_t count, std::size_t index) {
    return index < count ? names[index] : "???";
}

} // namespace

Text TwoDigits(std::uint16_t n) {
    Text text;
    if (n < 10) {
        Append(text, "0");
    }
    Append(text, Decimal(n).View());
    return text;
}

Text FormatClock(const HostClockReading& reading) {
    Text text = TwoDigits(reading.hour);
    Append(text, ":");
    Append(text, TwoDigits(reading.minute).View());
    Append(text, ":");
    Append(text, TwoDigits(reading.second).View());
    return text;
}

Text FormatTimestamp() {
    const HostClockReading reading = HostReadClock();
    Text text;
    Append(text, Name(DayNames, 7, reading.dayOfWeek));
    Append(text, " ");
    Append(text, Name(MonthNames, 12, reading.month - 1u));
    Append(text, " ");
    Append(text, TwoDigits(reading.day).View());
    Append(text, " ");
    Append(text, FormatClock(reading).View());
    Append(text, " ");
    Append(text, Decimal(reading.year).View());
    return text;
}
