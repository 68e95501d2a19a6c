#include "engine/core/runtime/DateTime.h"

#include <cstdio>

namespace orv {

namespace {

// Days before each month in a common year; the last entry is the length of the year.
constexpr unsigned kDaysBefore[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};

// Leap years from 2000 up to (not including) year.
unsigned leapYearsBefore(unsigned year)
{
    if (year <= 2000)
        return 0;
    unsigned last = (year - 1) & ~3u;  // (year - 1) rounded down to a multiple of 4
    if (last < 2000)
        return 0;
    return (last - 2000) / 4 + 1;
}

// Days before month index m (0 = January, 12 = end of year), a leap year adding 1 from March on.
unsigned daysBefore(unsigned m, bool leap)
{
    return kDaysBefore[m] + ((leap && m >= 2) ? 1 : 0);
}

}  // namespace

bool DateTime::isLeapYear(unsigned year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

DateTime::Fields DateTime::fieldsOf(uint32_t s)
{
    Fields f{};
    f.second = s % 60;
    f.minute = (s / 60) % 60;
    f.hour = (s / 3600) % 24;
    unsigned days = s / 86400;

    unsigned leapDaysSoFar = days < 58 ? 0 : (days - 58) / 1461 + 1;
    f.year = 2000 + (days - leapDaysSoFar) / 365;
    unsigned dayOfYear = days - (f.year - 2000) * 365 - leapYearsBefore(f.year);

    // The month whose days-before value is the largest one <= dayOfYear.
    bool leap = isLeapYear(f.year);
    unsigned low = 0;
    unsigned high = 11;
    while (low < high) {
        unsigned mid = (low + high + 1) / 2;
        if (daysBefore(mid, leap) <= dayOfYear)
            low = mid;
        else
            high = mid - 1;
    }
    f.month = low + 1;
    f.day = dayOfYear - daysBefore(low, leap) + 1;
    return f;
}

int DateTime::setSeconds(uint32_t seconds)
{
    Fields f = fieldsOf(seconds);
    year_ = static_cast<uint16_t>(f.year);
    month_ = static_cast<uint8_t>(f.month);
    day_ = static_cast<uint8_t>(f.day);
    hour_ = static_cast<uint8_t>(f.hour);
    minute_ = static_cast<uint8_t>(f.minute);
    second_ = static_cast<uint8_t>(f.second);
    return 0;
}

int DateTime::setDate(unsigned year, unsigned month, unsigned day, unsigned hour, unsigned minute,
                      unsigned second)
{
    if (year < 2000) {
        seconds_ = 0;
        return 0;
    }
    unsigned m = month == 0 ? 0 : (month > 12 ? 11 : month - 1);
    uint64_t days = static_cast<uint64_t>(year - 2000) * 365 + leapYearsBefore(year) +
                    daysBefore(m, isLeapYear(year)) + day - (day > 0 ? 1 : 0);
    uint64_t total = ((days * 24 + hour) * 60 + minute) * 60 + second;
    seconds_ = static_cast<uint32_t>(total);
    return 0;
}

const char* DateTime::toString(uint32_t seconds)
{
    Fields f = fieldsOf(seconds);
    std::snprintf(text_, sizeof text_, "%04u/%02u/%02u - %02u:%02u:%02u", f.year, f.month, f.day,
                  f.hour, f.minute, f.second);
    return text_;
}

uint32_t DateTime::secondsFromMjd(uint32_t mjd, unsigned hour, unsigned minute, unsigned second)
{
    if (mjd < kMjd2000)
        return 0;
    uint64_t total = (static_cast<uint64_t>(mjd - kMjd2000) * 24 + hour) * 3600 +
                     static_cast<uint64_t>(minute) * 60 + second;
    return static_cast<uint32_t>(total);
}

}  // namespace orv
