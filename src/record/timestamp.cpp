/*
 * Turns one clock reading into fixed-width English text. FormatTimestamp takes the reading;
 * FormatReading checks it before indexing a name table, then joins the parts. An empty Text means
 * failure, and WriteLastTimeFile tests for it before opening the record.
 */
#include "record/timestamp.h"

#include <iterator>
#include <string_view>

namespace {

constexpr std::string_view MonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::string_view DayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

Text Decimal(std::uint16_t n) {
    // Room for 65535, the largest value. Digits come lowest first, so they fill from the back:
    // 2024 leaves start at 1.
    char digits[5];
    std::size_t start = sizeof digits;
    // Tested last, so that 0 still gives one digit.
    do {
        digits[--start] = static_cast<char>('0' + n % 10);
        n = static_cast<std::uint16_t>(n / 10);
    } while (n != 0);
    Text text;
    Append(text, {digits + start, sizeof digits - start});
    return text;
}

// Each field within its width, so the text is exactly 24 characters and the names are in their
// tables. A year past 9999, or a clock set to nonsense, would give a record of another size.
bool FieldsInRange(const HostClockReading& r) {
    return r.dayOfWeek < std::size(DayNames) && r.month >= 1 && r.month <= std::size(MonthNames) &&
           r.day >= 1 && r.day <= 31 && r.hour <= 23 && r.minute <= 59 && r.second <= 60 &&
           r.year >= 1000 && r.year <= 9999;
}

} // namespace

Text TwoDigits(std::uint16_t n) {
    Text text;
    // 7 becomes "07"; 100 or more would keep every digit.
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

Text FormatReading(const HostClockReading& reading) {
    Text text;
    if (!FieldsInRange(reading)) {
        return text;
    }
    Append(text, DayNames[reading.dayOfWeek]);
    Append(text, " ");
    // Months count from 1, the table from 0: 12 takes index 11, "Dec".
    Append(text, MonthNames[reading.month - 1u]);
    Append(text, " ");
    Append(text, TwoDigits(reading.day).View());
    Append(text, " ");
    Append(text, FormatClock(reading).View());
    Append(text, " ");
    // Needs no padding: the range check left only four-digit years.
    Append(text, Decimal(reading.year).View());
    return text;
}

Text FormatTimestamp() {
    HostClockReading reading{};
    if (!HostReadClock(&reading)) {
        return Text{};
    }
    return FormatReading(reading);
}
