#include "engine/core/runtime/DateTime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace orv {
namespace {

struct CalendarCase {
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
    dt.setDate(c.year, c.month, c.day, c.hour, c.minute, c.second);
    EXPECT_EQ(dt.getSeconds(), c.seconds);
}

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
    dt.setDate(2001, 0, 1, 0, 0, 0);
    EXPECT_EQ(dt.getSeconds(), 31622400u);
}

TEST(DateTime, SecondsFromMjd)
{
    EXPECT_EQ(DateTime::secondsFromMjd(51544, 0, 0, 0), 0u);
    EXPECT_EQ(DateTime::secondsFromMjd(51544, 0, 0, 1), 1u);
    EXPECT_EQ(DateTime::secondsFromMjd(51545, 1, 2, 3), 86400u + 3723u);
    EXPECT_EQ(DateTime::secondsFromMjd(51543, 0, 0, 0), 0u);
    EXPECT_EQ(DateTime::secondsFromMjd(51543, 23, 59, 59), 0u);
    EXPECT_EQ(DateTime::secondsFromMjd(0, 12, 0, 0), 0u);
}

// Every day from MJD 51544 (2000-01-01) to 88068 (2099-12-31) against the standard library's
// civil calendar (MJD 40587 is 1970-01-01).
TEST(DateTime, EveryDayOfTheCenturyMatchesTheCivilCalendar)
{
    using namespace std::chrono;
    DateTime dt;
    for (uint32_t mjd = 51544; mjd <= 88068; ++mjd) {
        year_month_day ymd{sys_days{days{static_cast<int>(mjd) - 40587}}};
        uint32_t s = DateTime::secondsFromMjd(mjd, 23, 59, 58);
        dt.setSeconds(s);
        ASSERT_EQ(dt.getYear(), static_cast<unsigned>(static_cast<int>(ymd.year()))) << mjd;
        ASSERT_EQ(dt.getMonth(), static_cast<unsigned>(ymd.month())) << mjd;
        ASSERT_EQ(dt.getDay(), static_cast<unsigned>(ymd.day())) << mjd;
        ASSERT_EQ(dt.getHour(), 23u);
        ASSERT_EQ(dt.getSecond(), 58u);
        dt.setDate(dt.getYear(), dt.getMonth(), dt.getDay(), 23, 59, 58);
        ASSERT_EQ(dt.getSeconds(), s) << mjd;
        // Midnight of the same day as well: the day boundary is where off-by-ones hide.
        dt.setSeconds(DateTime::secondsFromMjd(mjd, 0, 0, 0));
        ASSERT_EQ(dt.getDay(), static_cast<unsigned>(ymd.day())) << mjd;
    }
}

TEST(DateTime, DateBefore2000GivesZero)
{
    DateTime dt;
    dt.setDate(1999, 12, 31, 23, 59, 59);
    EXPECT_EQ(dt.getSeconds(), 0u);
}

}  // namespace
}  // namespace orv
