/*
 * Converts between day counts, seconds since 2000 and calendar fields with integer arithmetic
 * alone. Two helpers do the calendar work around day 0 = 1970-01-01, and the callers shift their
 * own epoch to it and back. fieldsOf serves both setSeconds, which stores the fields, and
 * toString, which only formats them. setDate goes the other way and writes just the seconds
 * member, so the two halves of an object are independent.
 */
#include "engine/core/runtime/DateTime.h"

#include <cstdio>

namespace orv {

namespace {

// Days from 1970-01-01 to 2000-01-01.
constexpr int64_t kDays1970To2000 = 10957;
// Days from MJD 0 (1858-11-17) to 1970-01-01.
constexpr int64_t kMjdOf1970 = 40587;

// Days since 1970-01-01 of a Gregorian date (month 1-12; the day may run past the month's end).
int64_t daysFromCivil(int64_t year, unsigned month, unsigned day)
{
    // Years are counted from March, which puts the leap day last; January and February belong to
    // the year before.
    year -= month <= 2 ? 1 : 0;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    // Days since 1 March: 1 January has month index 10, so (153 * 10 + 2) / 5 = 306.
    const int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

DateTime::Date civilFromDays(int64_t days)
{
    // Undoes daysFromCivil by moving day 0 to 0000-03-01, the start of a 400-year era of 146097
    // days.
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;
    // Takes the leap days out before dividing by 365: for 2000-01-01 dayOfEra is 146037, and
    // (146037 - 100 + 3 - 0) / 365 = 399, the March-based year 1999.
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t mp = (5 * dayOfYear + 2) / 153;
    const unsigned day = static_cast<unsigned>(dayOfYear - (153 * mp + 2) / 5 + 1);
    const unsigned month = static_cast<unsigned>(mp < 10 ? mp + 3 : mp - 9);
    const int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    return {static_cast<unsigned>(year), month, day};
}

}  // namespace

bool DateTime::isLeapYear(unsigned year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

DateTime::Date DateTime::dateOfMjd(uint32_t mjd)
{
    return civilFromDays(int64_t{mjd} - kMjdOf1970);
}

DateTime::Fields DateTime::fieldsOf(uint32_t s)
{
    Fields f{};
    f.second = s % 60;
    f.minute = (s / 60) % 60;
    f.hour = (s / 3600) % 24;
    // Whole days only, as the time of day was split off above; 86400 seconds is day 1, 2000-01-02.
    const Date date = civilFromDays(int64_t{s / 86400} + kDays1970To2000);
    f.year = date.year;
    f.month = date.month;
    f.day = date.day;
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
    const unsigned m = month == 0 ? 1 : (month > 12 ? 12 : month);
    // The day is added as an offset from the first of the month, so day 0 counts as day 1 and a
    // day past the month's end runs into the next. 2000-03-01 gives 60 + 1 - 1 = 60.
    const uint64_t days = static_cast<uint64_t>(daysFromCivil(year, m, 1) - kDays1970To2000) + day - (day > 0 ? 1 : 0);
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
    // Without this test the unsigned subtraction below would wrap for earlier dates. MJD 51545 at
    // 01:00:00 gives (1 * 24 + 1) * 3600 = 90000.
    if (mjd < kMjd2000)
        return 0;
    uint64_t total = (static_cast<uint64_t>(mjd - kMjd2000) * 24 + hour) * 3600 +
                     static_cast<uint64_t>(minute) * 60 + second;
    return static_cast<uint32_t>(total);
}

}  // namespace orv
