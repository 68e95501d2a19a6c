/*
 * Pins how a five-byte UTC field, a 16-bit day count followed by hour, minute and second in BCD,
 * becomes a date, a time and second counts. A table of fields drives one parameterized test
 * through the helper, and separate tests cover refused input, reuse of the helper's result,
 * three-byte durations and the conversion from day number to date. Each test makes its own helper
 * or decoder, so no state passes between them.
 */
#include "engine/si/time/UtcTimeHelper.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace orv {
namespace {

using Bytes = std::vector<uint8_t>;

struct UtcCase {
    const char* name;
    Bytes field;
    uint16_t year, month, day;
    uint8_t hour, minute, second;
    // 0 for a time before 2000 as well, as the 1993 row expects, so 0 alone does not identify
    // 2000-01-01 00:00:00.
    uint32_t secondsSince2000;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of UtcCase;
// failures then show the case's name.
void PrintTo(const UtcCase& c, std::ostream* os) { *os << c.name; }

class UtcTimeCases : public ::testing::TestWithParam<UtcCase> {};

TEST_P(UtcTimeCases, Decodes)
{
    const UtcCase& c = GetParam();
    UtcTimeHelper helper;
    const UtcTime* t = helper.decode(c.field);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getYear(), c.year);
    EXPECT_EQ(t->getMonth(), c.month);
    EXPECT_EQ(t->getDay(), c.day);
    EXPECT_EQ(t->getHour(), c.hour);
    EXPECT_EQ(t->getMinute(), c.minute);
    EXPECT_EQ(t->getSecond(), c.second);
    EXPECT_EQ(t->getSecondsSince2000(), c.secondsSince2000);
    const uint16_t field = static_cast<uint16_t>((c.field[0] << 8) | c.field[1]);
    EXPECT_EQ(t->getMjd(), field);  // the raw field, for reports
    const int64_t mjd = DateTime::widenMjd(field);
    // Needs 64 bits: day 51544 (0xC958) alone is 4,453,401,600 seconds. Minutes and seconds above
    // 59 are added as they are, so 10:80:165 counts as 40,965 seconds into the day.
    EXPECT_EQ(t->getMjdSeconds(), ((mjd * 24 + c.hour) * 60 + c.minute) * 60 + c.second);
}

// clang-format off
const UtcCase kUtcCases[] = {
    // name                  field                              date          time        seconds since 2000
    {"AnnexCExample",        {0xC0, 0x79, 0x12, 0x45, 0x00},    1993, 10, 13, 12, 45, 0,  0},
    {"Mjd2000",              {0xC9, 0x58, 0x00, 0x00, 0x00},    2000, 1, 1,   0, 0, 0,    0},
    {"Mjd2000PlusOneSecond", {0xC9, 0x58, 0x00, 0x00, 0x01},    2000, 1, 1,   0, 0, 1,    1},
    {"LeapDay2024",          {0xEB, 0xD1, 0x23, 0x59, 0x59},    2024, 2, 29,  23, 59, 59, 762566399},
    {"NewYear2001",          {0xCA, 0xC6, 0x00, 0x00, 0x00},    2001, 1, 1,   0, 0, 0,    31622400},
    {"MarchAfterLeapDay",    {0xEB, 0xF0, 0x00, 0x00, 0x00},    2024, 3, 31,  0, 0, 0,    765158400},
    {"BcdNibblesAboveNine",  {0xC9, 0x58, 0x0A, 0x7A, 0xFF},    2000, 1, 1,   10, 80, 165, 10 * 3600 + 80 * 60 + 165},
    // The field wraps after 2038-04-22: MJD 0 is the day after, not 1858-11-17.
    {"LastDayOfTheField",    {0xFF, 0xFF, 0x23, 0x59, 0x59},    2038, 4, 22,  23, 59, 59, 13991u * 86400 + 86399},
    {"MjdZeroIs2038",        {0x00, 0x00, 0x00, 0x00, 0x00},    2038, 4, 23,  0, 0, 0,    13992u * 86400},
    {"TimeOfChange2038",     {0x00, 0xBF, 0x01, 0x00, 0x00},    2038, 10, 31, 1, 0, 0,    14183u * 86400 + 3600},
    {"Mjd19153Is2090",       {0x4A, 0xD1, 0x00, 0x00, 0x00},    2090, 9, 30,  0, 0, 0,    33145u * 86400},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Fields, UtcTimeCases, ::testing::ValuesIn(kUtcCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UtcTime, FieldOfFourBytesGivesNoTime)
{
    UtcTimeHelper helper;
    const Bytes field = {0xC0, 0x79, 0x12, 0x45};
    EXPECT_EQ(helper.decode(field), nullptr);
    // The length is sufficient here, so the null pointer alone has to cause the refusal.
    EXPECT_EQ(helper.decode(nullptr, 5), nullptr);

    UtcTimeDecoder decoder;
    // A good field goes in first, so the zeros below show that a failed set() clears the earlier
    // time.
    EXPECT_EQ(decoder.set(Bytes{0xC0, 0x79, 0x12, 0x45, 0x00}), 0);
    EXPECT_EQ(decoder.set(field), -1);
    EXPECT_FALSE(decoder.isValid());
    EXPECT_EQ(decoder.getMjd(), 0);
    EXPECT_EQ(decoder.getYear(), 0);
    EXPECT_EQ(decoder.getMonth(), 0);
    EXPECT_EQ(decoder.getDay(), 0);
    EXPECT_EQ(decoder.getHour(), 0);
    EXPECT_EQ(decoder.getMinute(), 0);
    EXPECT_EQ(decoder.getSecond(), 0);
}

TEST(UtcTime, NextDecodeReplacesTheTimeAndTheFieldIsCopied)
{
    UtcTimeHelper helper;
    Bytes field = {0xC0, 0x79, 0x12, 0x45, 0x00};
    const UtcTime* first = helper.decode(field);
    // Assigning the same size overwrites the vector's storage in place, so a time that still
    // pointed into it would read hour 0 instead of 12.
    field.assign(5, 0);  // the caller's buffer changes; the time does not
    EXPECT_EQ(first->getHour(), 12);
    const UtcTime* second = helper.decode(Bytes{0xC9, 0x58, 0x01, 0x02, 0x03});
    // The helper reuses one object: first now shows the new time too, so a caller must take its
    // values before decoding again.
    EXPECT_EQ(second, first);
    EXPECT_EQ(second->getYear(), 2000);
    EXPECT_EQ(second->getSecond(), 3);
}

TEST(UtcTime, Durations)
{
    EXPECT_EQ(durationSeconds(Bytes{0x01, 0x45, 0x30}), 3600u + 45 * 60 + 30);
    EXPECT_EQ(durationSeconds(Bytes{0x00, 0x00, 0x00}), 0u);
    EXPECT_EQ(durationSeconds(Bytes{0x99, 0x59, 0x59}), 99u * 3600 + 59 * 60 + 59);
    EXPECT_EQ(durationSeconds(Bytes{0x00, 0x7A, 0x00}), 80u * 60);  // digits not range-checked
    // A field that is too short gives 0, the same result as a real duration of zero.
    EXPECT_EQ(durationSeconds(Bytes{0x01, 0x00}), 0u);
    EXPECT_EQ(bcdByte(0x7A), 80u);
}

TEST(UtcTime, DateFromMjdAcrossCenturies)
{
    const MjdDate d = dateFromMjd(uint32_t{15079});  // where EN 300 468 Annex C's formula starts to hold
    EXPECT_EQ(d.year, 1900);
    EXPECT_EQ(d.month, 3);
    EXPECT_EQ(d.day, 1);
    // Past where the formula holds: 2100 is no leap year.
    const MjdDate noLeapDay = dateFromMjd(uint32_t{88128});
    // Counting a 29 February in 2100 would turn this day number into that date instead of 1 March.
    EXPECT_EQ(noLeapDay.year, 2100);
    EXPECT_EQ(noLeapDay.month, 3);
    EXPECT_EQ(noLeapDay.day, 1);
    const MjdDate last = dateFromMjd(uint32_t{0xFFFF});
    EXPECT_EQ(last.year, 2038);
    EXPECT_EQ(last.month, 4);
    EXPECT_EQ(last.day, 22);
}

}  // namespace
}  // namespace orv
