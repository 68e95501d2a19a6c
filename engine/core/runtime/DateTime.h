#pragma once

#include <cstdint>

namespace orv {

// Conversions between seconds since 2000-01-01 00:00:00 and calendar fields, from a Modified Julian
// Date, and into display text. Dates from 2000 to 2099.
class DateTime {
public:
    // MJD of 2000-01-01.
    static constexpr uint32_t kMjd2000 = 51544;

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

    // ((mjd - 51544) * 24 + hour) * 3600 + minute * 60 + second; 0 when mjd < 51544.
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
