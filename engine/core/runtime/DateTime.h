#pragma once

#include <cstdint>

namespace orv {

// Conversions between seconds since 2000-01-01 00:00:00 and calendar fields, from a Modified Julian
// Date, and into display text, by the exact Gregorian calendar (2100 is no leap year). Seconds
// since 2000 are 32-bit: dates from 2000 to 2136.
//
// The 16-bit MJD fields of the SI run out on 2038-04-22 (MJD 65535) and start again at 0. An MJD
// is widened once, where its field is decoded (widenMjd), and only the wide value is computed with:
// a field below 0x8000 (before 1948-08-05, a date no broadcast carries) is 65536 days later, so
// MJD 0 reads as 2038-04-23, and every other field is unchanged.
class DateTime {
public:
    // MJD of 2000-01-01.
    static constexpr uint32_t kMjd2000 = 51544;
    // Fields below this are read as 65536 days later.
    static constexpr uint16_t kMjdWrapFrom = 0x8000;

    // The wide MJD of a 16-bit MJD field (32768 to 98303: 1948-08-05 to 2128-01-09).
    static constexpr uint32_t widenMjd(uint16_t field)
    {
        return field < kMjdWrapFrom ? 65536u + field : uint32_t{field};
    }

    struct Date {
        unsigned year, month, day;
    };
    // The Gregorian date of a (wide) MJD; MJD 0 is 1858-11-17.
    static Date dateOfMjd(uint32_t mjd);

    // Sets year, month (1-12), day (1-31), hour, minute and second from seconds since 2000-01-01
    // 00:00:00. Does not change the seconds member. Returns 0.
    int setSeconds(uint32_t seconds);
    // Sets the seconds member from calendar fields (month 0 counts as January). The calendar fields
    // are not stored. A date before 2000 gives 0. Returns 0.
    int setDate(unsigned year, unsigned month, unsigned day, unsigned hour, unsigned minute,
                unsigned second);

    uint32_t getSeconds() const { return seconds_; }
    unsigned getYear() const { return year_; }
    unsigned getMonth() const { return month_; }
    unsigned getDay() const { return day_; }
    unsigned getHour() const { return hour_; }
    unsigned getMinute() const { return minute_; }
    unsigned getSecond() const { return second_; }

    // "YYYY/MM/DD - hh:mm:ss" of the given seconds, in this object's buffer: valid until the next
    // toString. Does not change the calendar fields.
    const char* toString(uint32_t seconds);

    // ((mjd - 51544) * 24 + hour) * 3600 + minute * 60 + second of a wide MJD; 0 when mjd < 51544.
    static uint32_t secondsFromMjd(uint32_t mjd, unsigned hour, unsigned minute, unsigned second);

    // Calendar fields of seconds since 2000, without an object.
    struct Fields {
        unsigned year, month, day, hour, minute, second;
    };
    static Fields fieldsOf(uint32_t seconds);
    static bool isLeapYear(unsigned year);

private:
    uint32_t seconds_ = 0;
    uint16_t year_ = 0;
    uint8_t month_ = 0;
    uint8_t day_ = 0;
    uint8_t hour_ = 0;
    uint8_t minute_ = 0;
    uint8_t second_ = 0;
    char text_[128] = {};
};

}  // namespace orv
