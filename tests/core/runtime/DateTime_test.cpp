/*
 * Checks the conversions between seconds since 2000-01-01 00:00:00, calendar fields and Modified
 * Julian Dates. setSeconds() fills the calendar fields, while setDate() computes the value that
 * getSeconds() returns, so a round trip needs both calls. Tables cover chosen dates such as leap
 * days, and one loop compares each day of a long range with std::chrono. Moments before 2000 have
 * no negative form and give 0 seconds.
 */
#include "engine/core/runtime/DateTime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace orv {
namespace {

struct CalendarCase {
    // Unsigned because dates late in the century need it: 2099-12-31 is 3155673600, beyond a
    // signed 32-bit value.
    uint32_t seconds;
    unsigned year, month, day, hour, minute, second;
    const char* text;
};

class DateTimeCalendar : public ::testing::TestWithParam<CalendarCase> {};

TEST_P(DateTimeCalendar, ConvertsBothWays)
{
    const CalendarCase& c = GetParam();
    DateTime dt;
    dt.setSeconds(c.seconds);
    EXPECT_EQ(dt.getYear(), c.year);
    EXPECT_EQ(dt.getMonth(), c.month);
    EXPECT_EQ(dt.getDay(), c.day);
    EXPECT_EQ(dt.getHour(), c.hour);
    EXPECT_EQ(dt.getMinute(), c.minute);
    EXPECT_EQ(dt.getSecond(), c.second);
    EXPECT_EQ(dt.getSeconds(), 0u);  // setSeconds leaves the seconds member alone
    EXPECT_STREQ(dt.toString(c.seconds), c.text);
    // Only this call changes the seconds member, so the check for 0 has to come before it.
    dt.setDate(c.year, c.month, c.day, c.hour, c.minute, c.second);
    EXPECT_EQ(dt.getSeconds(), c.seconds);
}

// The counts are whole days times 86400 plus the time of day. 5184000 is 60 days, January's 31 and
// February's 29, which lands on March 1 because 2000 is a leap year; 31622400 is its full 366
// days.
INSTANTIATE_TEST_SUITE_P(
    Table, DateTimeCalendar,
    ::testing::Values(CalendarCase{0, 2000, 1, 1, 0, 0, 0, "2000/01/01 - 00:00:00"},
                      CalendarCase{5184000, 2000, 3, 1, 0, 0, 0, "2000/03/01 - 00:00:00"},
                      CalendarCase{5097600 + 86399, 2000, 2, 29, 23, 59, 59, "2000/02/29 - 23:59:59"},
                      CalendarCase{31622400, 2001, 1, 1, 0, 0, 0, "2001/01/01 - 00:00:00"},
                      CalendarCase{131328000, 2004, 2, 29, 0, 0, 0, "2004/02/29 - 00:00:00"},
                      CalendarCase{3155673600u + 86399, 2099, 12, 31, 23, 59, 59, "2099/12/31 - 23:59:59"},
                      CalendarCase{3155673600u + 12 * 3600 + 34 * 60 + 56, 2099, 12, 31, 12, 34, 56,
                                   "2099/12/31 - 12:34:56"}));

TEST(DateTime, MonthZeroCountsAsJanuary)
{
    DateTime dt;
    // Gives 366 days, the same as 2001-01-01.
    dt.setDate(2001, 0, 1, 0, 0, 0);
    EXPECT_EQ(dt.getSeconds(), 31622400u);
}

TEST(DateTime, SecondsFromMjd)
{
    EXPECT_EQ(DateTime::secondsFromMjd(51544, 0, 0, 0), 0u);
    EXPECT_EQ(DateTime::secondsFromMjd(51544, 0, 0, 1), 1u);
    // One day after the epoch, plus 3600 + 120 + 3 seconds.
    EXPECT_EQ(DateTime::secondsFromMjd(51545, 1, 2, 3), 86400u + 3723u);
    EXPECT_EQ(DateTime::secondsFromMjd(51543, 0, 0, 0), 0u);
    // One second before the epoch: held at 0, where unsigned arithmetic would wrap to a huge
    // value.
    EXPECT_EQ(DateTime::secondsFromMjd(51543, 23, 59, 59), 0u);
    EXPECT_EQ(DateTime::secondsFromMjd(0, 12, 0, 0), 0u);
}

// Every day from MJD 51544 (2000-01-01) to 98303 (the last a widened field reaches, in 2128),
// against the standard library's civil calendar (MJD 40587 is 1970-01-01): 2100 is no leap year.
TEST(DateTime, EveryDayToTheLastWideMjdMatchesTheCivilCalendar)
{
    using namespace std::chrono;
    DateTime dt;
    for (uint32_t mjd = 51544; mjd <= 98303; ++mjd) {
        // For the first day, 51544 - 40587 is 10957 days after 1970-01-01, which is 2000-01-01.
        year_month_day ymd{sys_days{days{static_cast<int>(mjd) - 40587}}};
        // Still fits 32 bits on the last day: 46759 days and 86398 seconds make 4040063998.
        uint32_t s = DateTime::secondsFromMjd(mjd, 23, 59, 58);
        dt.setSeconds(s);
        ASSERT_EQ(dt.getYear(), static_cast<unsigned>(static_cast<int>(ymd.year()))) << mjd;
        ASSERT_EQ(dt.getMonth(), static_cast<unsigned>(ymd.month())) << mjd;
        ASSERT_EQ(dt.getDay(), static_cast<unsigned>(ymd.day())) << mjd;
        ASSERT_EQ(dt.getHour(), 23u);
        ASSERT_EQ(dt.getSecond(), 58u);
        // Feeds back the fields just read, so this checks setDate() as the inverse of
        // setSeconds().
        dt.setDate(dt.getYear(), dt.getMonth(), dt.getDay(), 23, 59, 58);
        ASSERT_EQ(dt.getSeconds(), s) << mjd;
        // Midnight of the same day as well: the day boundary is where off-by-ones hide.
        dt.setSeconds(DateTime::secondsFromMjd(mjd, 0, 0, 0));
        ASSERT_EQ(dt.getDay(), static_cast<unsigned>(ymd.day())) << mjd;
        const DateTime::Date date = DateTime::dateOfMjd(mjd);
        ASSERT_EQ(date.year, dt.getYear()) << mjd;
        ASSERT_EQ(date.month, dt.getMonth()) << mjd;
        ASSERT_EQ(date.day, dt.getDay()) << mjd;
    }
}

// The 16-bit MJD field is widened once: values from 0x8000 (1948-08-05) on are themselves, those
// below are 65536 days later, so 0xFFFF (2038-04-22) is followed by 0 (2038-04-23).
TEST(DateTime, WidenedMjdFieldsRunOnPast2038)
{
    struct Case {
        uint16_t field;
        uint32_t wide;
        unsigned year, month, day;
    };
    const Case cases[] = {
        {0x8000, 32768, 1948, 8, 5},
        {0xC079, 49273, 1993, 10, 13},
        {0xFFFF, 65535, 2038, 4, 22},
        {0x0000, 65536, 2038, 4, 23},
        {191, 65727, 2038, 10, 31},
        {19153, 84689, 2090, 9, 30},
        {0x7FFF, 98303, 2128, 1, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // For example 191 is below 0x8000 and becomes 191 + 65536 = 65727.
        EXPECT_EQ(DateTime::widenMjd(c.field), c.wide);
        const DateTime::Date date = DateTime::dateOfMjd(DateTime::widenMjd(c.field));
        EXPECT_EQ(date.year, c.year);
        EXPECT_EQ(date.month, c.month);
        EXPECT_EQ(date.day, c.day);
    }
    // These two moments are one second apart. Without the widening, field value 0 would count as a
    // day before 2000 and give 0 seconds.
    EXPECT_GT(DateTime::secondsFromMjd(DateTime::widenMjd(0), 0, 0, 0),
              DateTime::secondsFromMjd(DateTime::widenMjd(0xFFFF), 23, 59, 59));
}

TEST(DateTime, DateBefore2000GivesZero)
{
    DateTime dt;
    // The last second before the epoch, so the nearest date that has to be held at 0.
    dt.setDate(1999, 12, 31, 23, 59, 59);
    EXPECT_EQ(dt.getSeconds(), 0u);
}

}  // namespace
}  // namespace orv
