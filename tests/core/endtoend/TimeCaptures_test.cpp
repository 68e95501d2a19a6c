// The time tables of captures dated around the end of the 16-bit MJD (2038-04-22), after it, and
// across the 32-bit Unix rollover, scanned through the engine: the dates are those the captures'
// notes give (MJD 0 is 2038-04-23, a field below 0x8000 is 65536 days later), the TDT and the TOT
// are each delivered once (time never "goes backwards" at the wrap), and the TOT's local time
// offset is the one in force before its time_of_change.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "IgnoringTableListener.h"
#include "ScanFile.h"
#include "ScanTiming.h"
#include "engine/si/tables/TdtTotTable.h"
#include "engine/si/time/UtcTimeHelper.h"

namespace orv::test {
namespace {

struct TimeCall {
    uint8_t tableId;
    std::string utc;       // "YYYY-MM-DD hh:mm:ss"
    std::string change;    // the TOT's time_of_change, or ""
    int32_t offsetNow;     // seconds
};

class TimeListener final : public IgnoringTableListener {
public:
    int onTimeTable(TdtTotTable* t) override
    {
        char utc[32];
        std::snprintf(utc, sizeof utc, "%04u-%02u-%02u %02u:%02u:%02u", t->getYear(), t->getMonth(), t->getDay(),
                      t->getHour(), t->getMinute(), t->getSecond());
        char change[32] = "";
        if (t->hasLocalTimeOffset())
            std::snprintf(change, sizeof change, "%04u-%02u-%02u %02u:%02u:%02u", t->getChangeYear(),
                          t->getChangeMonth(), t->getChangeDay(), t->getChangeHour(), t->getChangeMinute(),
                          t->getChangeSecond());
        calls.push_back({t->getTableId(), utc, change, t->getLocalTimeOffsetNow()});
        return 0;
    }
    std::vector<TimeCall> calls;
};

struct TimeCapture {
    const char* file;
    const char* firstUtc;     // the first TDT and TOT, as the capture's notes give it
    const char* change;       // the TOT's time_of_change
    int32_t offsetNow;        // local time offset before time_of_change
    const char* eventDays[2]; // start days of the events of the EIT file
};

// clang-format off
const TimeCapture kTimeCaptures[] = {
    {"test-182.1", "2030-04-30 23:59:00", "2030-10-27 01:00:00", 3600, {"2030-04-30", "2030-05-01"}},
    // MJD 65535, then 0: 2038-04-23, not 1858-11-17; time does not go backwards at the wrap.
    {"test-182.2", "2038-04-22 23:59:00", "2038-10-31 01:00:00", 3600, {"2038-04-22", "2038-04-23"}},
    // time_of_change MJD 191 (2038-10-31) is still to come: the offset is +1 h, not the next one.
    {"test-182.3", "2038-04-21 23:59:00", "2038-10-31 01:00:00", 3600, {"2038-04-21", "2038-04-22"}},
    // Across the 32-bit Unix rollover (03:14:07), in winter time.
    {"test-182.4", "2038-01-19 03:13:08", "2038-03-28 01:00:00", 0, {"2038-01-19", "2038-01-19"}},
    {"test-182.5", "2038-03-31 23:59:00", "2038-10-31 01:00:00", 3600, {"2038-03-31", "2038-04-01"}},
    // MJD 19153: 2090-09-30 (65536 days after 1911-04-27).
    {"test-182.6", "2090-09-30 23:59:00", "2090-10-29 01:00:00", 3600, {"2090-09-30", "2090-10-01"}},
};
// clang-format on

class TimeCaptures : public testing::TestWithParam<TimeCapture> {};

TEST_P(TimeCaptures, DatesAroundTheMjdWrapAreThoseOfTheCapturesNotes)
{
    const TimeCapture& capture = GetParam();
    const std::string path = capturePath(std::string(capture.file) + ".ts");
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "no capture at " << path;
    TimeListener listener;
    {
        FastScanTiming fast;
        ASSERT_EQ(scanFile(path, listener), 1);
    }
    // 181 TDTs and 91 TOTs over three minutes: each delivered once, as time only goes on.
    ASSERT_EQ(listener.calls.size(), 2u);
    for (const TimeCall& call : listener.calls)
        EXPECT_EQ(call.utc, capture.firstUtc) << "table_id " << int(call.tableId);
    EXPECT_EQ(listener.calls[0].tableId, 0x70);
    const TimeCall& tot = listener.calls[1];
    EXPECT_EQ(tot.tableId, 0x73);
    EXPECT_EQ(tot.change, capture.change);
    EXPECT_EQ(tot.offsetNow, capture.offsetNow);
}

// The EIT sections of the same set: every event starts on one of the days the notes give.
TEST_P(TimeCaptures, EventStartDaysAreThoseOfTheCapturesNotes)
{
    const TimeCapture& capture = GetParam();
    const std::string path = capturePath(std::string(capture.file) + ".eit.bin");
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "no sections at " << path;
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t events = 0;
    std::set<std::string> days;
    for (size_t at = 0; at + 3 <= bytes.size();) {
        const size_t total = ((size_t{bytes[at + 1]} & 0x0F) << 8 | bytes[at + 2]) + 3;
        ASSERT_LE(at + total, bytes.size());
        const std::span<const uint8_t> section(bytes.data() + at, total);
        at += total;
        // Events from byte 14 to the CRC: event_id, start_time (5 bytes), duration, loop length.
        for (size_t e = 14; e + 12 <= total - 4;) {
            UtcTimeHelper helper;
            const UtcTime* start = helper.decode(section.subspan(e + 2, 5));
            ASSERT_NE(start, nullptr);
            char day[32];
            std::snprintf(day, sizeof day, "%04u-%02u-%02u", start->getYear(), start->getMonth(), start->getDay());
            days.insert(day);
            ++events;
            e += 12 + ((size_t{section[e + 10]} & 0x0F) << 8 | section[e + 11]);
        }
    }
    EXPECT_GT(events, 0u);
    const std::set<std::string> expected(std::begin(capture.eventDays), std::end(capture.eventDays));
    for (const std::string& day : days)
        EXPECT_EQ(expected.count(day), 1u) << "an event starts on " << day;
}

INSTANTIATE_TEST_SUITE_P(Captures, TimeCaptures, testing::ValuesIn(kTimeCaptures),
                         [](const testing::TestParamInfo<TimeCapture>& info) { return caseName(info.param.file); });

}  // namespace
}  // namespace orv::test
