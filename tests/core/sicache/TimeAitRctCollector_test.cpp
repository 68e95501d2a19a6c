/*
 * Feeds hand-built time, AIT and RCT sections straight into their collectors, with no
 * demultiplexer or thread, and checks which notifications, tables and stream time come out. Each
 * section is built as bytes, parsed with a PID and added; the collector then calls the registered
 * listener before the add returns, so the log can be compared at once. The time tests share one
 * fixture whose collector writes the stream time and reads the country from the profile. The AIT
 * and RCT tests build their own collector and look at how sections are grouped into sub-tables.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/runtime/DateTime.h"
#include "engine/core/sicache/AitRctCollector.h"
#include "engine/core/sicache/PendingTableListener.h"
#include "engine/core/sicache/SectionCopies.h"
#include "engine/core/common/ReceiverProfile.h"
#include "engine/core/common/StreamTimeHolder.h"
#include "engine/core/sicache/TimeTableCollector.h"
#include "engine/si/tables/AitTable.h"
#include "engine/si/tables/RctTable.h"
#include "engine/si/tables/TdtTotTable.h"
#include "tests/support/SectionBuilder.h"

namespace orv {
namespace {

using test::Bytes;

// Logs "<C|N>:<pid>:<extension>" and takes every notification.
class LogListener final : public PendingTableListener {
public:
    explicit LogListener(std::vector<std::string>& log) : log_(log) {}
    int onComplete(uint16_t pid, uint8_t, int32_t extension, uint8_t) override { return take('C', pid, extension); }
    int onNewVersion(uint16_t pid, uint8_t, int32_t extension, uint8_t) override { return take('N', pid, extension); }
    int onPat(const PatTable&) override { return 0; }
    // Empty because the listener is a fixture member or a local of the test, so there is nothing
    // to free.
    void release() override {}

private:
    // Numbers are logged in decimal: a completed AIT on PID 0x901 with application type 0x10
    // becomes "C:2305:16".
    int take(char kind, uint16_t pid, int32_t extension)
    {
        log_.push_back(std::string(1, kind) + ":" + std::to_string(pid) + ":" + std::to_string(extension));
        return 0;
    }
    // A reference, so the log must be declared before the listener and outlive it.
    std::vector<std::string>& log_;
};

// ---------------------------------------------------------------------------------------------
// TDT / TOT

// One local_time_offset entry: offset hh:mm, polarity, time_of_change, next offset hh:mm.
Bytes offsetEntry(const char* country, uint8_t hh, uint8_t mm, bool negative, uint64_t change, uint8_t nextHh)
{
    // Takes exactly three characters and leaves out the terminating zero.
    Bytes e(country, country + 3);
    // Region id 3 sits in the upper six bits, then a set reserved bit, then the polarity; a
    // negative offset gives 0x0F, a positive one 0x0E.
    test::put8(e, (3u << 2) | 0x02u | (negative ? 1u : 0u));
    test::put8(e, hh);
    test::put8(e, mm);
    // The time of change has 40 bits: the top byte goes first, then the lower 32 bits.
    test::put8(e, uint32_t(change >> 32));
    test::put32(e, uint32_t(change));
    test::put8(e, nextHh);
    test::put8(e, 0x00);
    return e;
}

// The order of the members matters: the listener refers to the log, and the collector is given
// pointers to the hook, the stream time and the profile. Members are built in this order and
// destroyed in reverse, so the collector goes before what it points to.
struct TimeFixture : ::testing::Test {
    ReceiverProfile profile;
    StreamTimeHolder streamTime;
    std::vector<std::string> log;
    LogListener listener{log};
    int recorded = 0;
    SectionRecordHook hook = [this](const RoutedSection&, bool, bool) { ++recorded; };
    TableBuildContext context{nullptr, &streamTime, &profile};
    TimeTableCollector collector{&hook, context};

    void SetUp() override { collector.addListener(&listener); }
    void add(const Bytes& section) { collector.addSection(RoutedSection::parse(section, 0x14)); }
};

// After 2038-04-22 the MJD field starts again at 0: the time goes on, it does not go backwards, so
// the table is not delivered again and the stream time keeps growing.
TEST_F(TimeFixture, TimeGoesOnAcrossTheMjdWrap)
{
    // 22 April 2038 is MJD 65535, the last value of the 16-bit field; two seconds later the field
    // reads 0, yet the stream time must have grown by 2.
    add(test::tdt(test::utcTime(2038, 4, 22, 23, 59, 59)));
    const uint32_t before = streamTime.get();
    add(test::tdt(test::utcTime(2038, 4, 23, 0, 0, 1)));
    EXPECT_EQ(log, (std::vector<std::string>{"C:0:0"}));
    EXPECT_EQ(streamTime.get(), before + 2);
    EXPECT_EQ(collector.current().mjd, 0);  // the raw field stays as the stream has it
}

// Each step's expected text is the whole log so far, so a step that repeats the previous text
// proves that its section caused no notification. The time collector reports PID 0 and extension
// 0, although the sections come in on PID 0x14.
TEST_F(TimeFixture, ChangeTableOfTimeAndOffsets)
{
    const uint64_t change = test::utcTime(2024, 3, 31, 1, 0, 0);
    // The two descriptors differ only in the current offset, 0 against one hour; the time of
    // change and the next offset are the same, so the third step tests the offset alone.
    const Bytes gbr1 = test::descriptor(0x58, offsetEntry("GBR", 0x00, 0x00, false, change, 0x01));
    const Bytes gbr2 = test::descriptor(0x58, offsetEntry("GBR", 0x01, 0x00, false, change, 0x01));
    struct Step {
        const char* name;
        Bytes section;
        const char* expected;  // the log after the step
    };
    const std::vector<Step> steps = {
        {"first section", test::tot(test::utcTime(2024, 3, 30, 12, 0, 0), gbr1), "C:0:0"},
        {"later time", test::tot(test::utcTime(2024, 3, 30, 12, 0, 1), gbr1), "C:0:0"},
        {"offset changed", test::tot(test::utcTime(2024, 3, 30, 12, 0, 2), gbr2), "C:0:0 N:0:0"},
        {"same again", test::tot(test::utcTime(2024, 3, 30, 12, 0, 3), gbr2), "C:0:0 N:0:0"},
        {"change reached", test::tot(test::utcTime(2024, 3, 31, 1, 0, 0), gbr2), "C:0:0 N:0:0 N:0:0"},
        {"time backwards", test::tot(test::utcTime(2024, 3, 31, 0, 59, 0), gbr2), "C:0:0 N:0:0 N:0:0 N:0:0"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        add(step.section);
        std::string joined;
        for (const std::string& entry : log)
            joined += (joined.empty() ? "" : " ") + entry;
        EXPECT_EQ(joined, step.expected);
    }
    // "time backwards" also crosses back before the change: two reasons, one notification.
    EXPECT_EQ(recorded, 6);
    EXPECT_TRUE(collector.hasTable(0x73, -1));
    // Shifting the 40-bit UTC value right by 24 drops the three time bytes and leaves the MJD. The
    // stream time has followed the clock back to 00:59:00.
    EXPECT_EQ(streamTime.get(), DateTime::secondsFromMjd(test::utcTime(2024, 3, 31, 0, 0, 0) >> 24, 0, 59, 0));
    const TimeTableCollector::TimeValues& now = collector.current();
    EXPECT_TRUE(now.offsetFound);
    EXPECT_EQ(now.localTimeOffset, 3600);
    EXPECT_EQ(now.nextTimeOffset, 3600);
    EXPECT_EQ(now.countryRegionId, 3);

    std::unique_ptr<TableObject> table = collector.getTable(-1, 0);
    auto* tot = dynamic_cast<TdtTotTable*>(table.get());
    ASSERT_NE(tot, nullptr);
    EXPECT_EQ(tot->getTableId(), 0x73);
    EXPECT_EQ(tot->getPid(), 0x14);

    // After a reset there is no earlier time or offset to compare with, so a section from 2020
    // with another offset stores its table but logs nothing.
    collector.reset();
    EXPECT_FALSE(collector.hasTable(0x73, -1));
    const size_t before = log.size();
    add(test::tot(test::utcTime(2020, 1, 1, 0, 0, 0), gbr1));
    EXPECT_EQ(log.size(), before) << "the first section of an input is no change";
    EXPECT_TRUE(collector.hasTable(0x73, -1));
}

// All three cases use the same section and the same collector, so only the country can change the
// result. Offsets are unsigned seconds with the sign kept in the polarity: 01:30 gives 5400, and
// the negative 02:00 gives 7200 with polarity 1. Country 99 has no entry, and the values of the
// case before it must not remain.
TEST_F(TimeFixture, TheCountryOfTheProfileChoosesTheEntry)
{
    const uint64_t change = test::utcTime(2030, 1, 1, 0, 0, 0);
    const Bytes both = test::descriptor(
        0x58, test::concat({offsetEntry("IRL", 0x02, 0x00, true, change, 0x03), offsetEntry("GBR", 0x01, 0x30, false, change, 0x00)}));
    struct Case {
        uint32_t country;
        uint16_t offset;
        uint8_t polarity;
        bool found;
    };
    for (const Case& c : {Case{ReceiverProfile::kCountryGbr, 5400, 0, true}, Case{ReceiverProfile::kCountryIrl, 7200, 1, true},
                          Case{99, 0, 0, false}}) {
        SCOPED_TRACE(c.country);
        // The collector holds a pointer to the profile, so the new country counts from the next
        // section added.
        profile.setCountry(c.country);
        add(test::tot(test::utcTime(2024, 1, 1, 0, 0, 0), both));
        EXPECT_EQ(collector.current().offsetFound, c.found);
        EXPECT_EQ(collector.current().localTimeOffset, c.offset);
        EXPECT_EQ(collector.current().polarity, c.polarity);
    }
}

TEST_F(TimeFixture, TdtAndRefusedSections)
{
    add(test::tdt(test::utcTime(1993, 10, 13, 12, 45, 0)));
    EXPECT_EQ(collector.current().mjd, 49273);
    // Seconds are counted from MJD 0, not from 1970; the ULL suffix keeps the whole calculation in
    // 64 bits.
    EXPECT_EQ(collector.current().utcSeconds, uint64_t(((49273ULL * 24 + 12) * 60 + 45) * 60));
    EXPECT_EQ(log.size(), 1u);
    // A long-form section with table_id 0x70 is not a TDT.
    test::SectionHeader header;
    header.tableId = 0x70;
    collector.addSection(RoutedSection::parse(test::longSection(header, Bytes(5, 0)), 0x14));
    EXPECT_EQ(log.size(), 1u);
    // A TOT whose descriptor loop runs past the section keeps its time, without an offset.
    Bytes tot = test::tot(test::utcTime(2024, 1, 1, 0, 0, 0), test::descriptor(0x58, offsetEntry("GBR", 1, 0, false, 0, 0)));
    // Bytes 8 and 9 follow the three header bytes and the five time bytes and hold the loop
    // length; its 12 bits now say 4095, far more than the section has.
    tot[8] = 0xFF;
    tot[9] = 0xFF;
    add(tot);
    EXPECT_FALSE(collector.current().offsetFound);
    EXPECT_EQ(collector.current().mjd, test::utcTime(2024, 1, 1, 0, 0, 0) >> 24);
}

// ---------------------------------------------------------------------------------------------
// AIT / RCT

Bytes aitSection(uint16_t applicationType, uint8_t version, uint16_t applicationId)
{
    test::SectionHeader header;
    header.version = version;
    return test::ait(applicationType, applicationId, header);
}

// The PID is part of a sub-table's identity: the same application type on 0x901 and 0x902
// completes twice and is kept as two sets.
TEST(AitRctCollector, TwoAitPidsWithOneApplicationTypeAreTwoSubTables)
{
    std::vector<std::string> log;
    LogListener listener(log);
    PoolCopies heap(nullptr);
    AitRctCollector collector(heap, nullptr, TableBuildContext{});
    collector.addListener(&listener);
    EXPECT_EQ(collector.addSection(RoutedSection::parse(aitSection(0x10, 1, 0xA), 0x901)), -1);
    collector.addListener(&listener);  // waits again
    collector.addSection(RoutedSection::parse(aitSection(0x10, 1, 0xB), 0x902));
    EXPECT_EQ(log, (std::vector<std::string>{"C:2305:16", "C:2306:16"}));
    EXPECT_NE(collector.findSet(AitRctCollector::keyOf(0x901, 0x74, 0x10, 0)), nullptr);
    EXPECT_NE(collector.findSet(AitRctCollector::keyOf(0x902, 0x74, 0x10, 0)), nullptr);

    // The table is the one of the last PID.
    EXPECT_TRUE(collector.hasTable(0x74, 0x10));
    // The request names only the application type, which both PIDs carry, so the PID and
    // application id show which of the two sets was used.
    std::unique_ptr<TableObject> table = collector.getTable(0x10, 0);
    auto* ait = dynamic_cast<AitTable*>(table.get());
    ASSERT_NE(ait, nullptr);
    EXPECT_EQ(ait->getPid(), 0x902);
    EXPECT_EQ(ait->getApplicationLoop()->next()->getApplicationId(), 0xB);

    // A new version on a PID: delivered listeners hear of it once.
    collector.addSection(RoutedSection::parse(aitSection(0x10, 2, 0xC), 0x902));
    // The repeat of version 2 must add nothing: two completions and one new version make three
    // entries.
    collector.addSection(RoutedSection::parse(aitSection(0x10, 2, 0xC), 0x902));
    EXPECT_EQ(log.back(), "N:2306:16");
    EXPECT_EQ(log.size(), 3u);

    // The reset drops the tables but not the listener: it goes back to waiting, ready for the next
    // completion.
    collector.reset();
    EXPECT_EQ(collector.getTable(0x10, 0), nullptr);
    EXPECT_TRUE(collector.lists().isWaiting(&listener));
}

// Private sections with different extensions are still collected together, unlike AIT sections,
// where the extension separates sub-tables.
TEST(AitRctCollector, PrivateRctSectionsOfOnePidFormOneSubTable)
{
    StreamTimeHolder time;
    time.set(77);
    PoolCopies heap(nullptr);
    AitRctCollector collector(heap, nullptr, TableBuildContext{nullptr, &time, nullptr});
    for (uint16_t extension : {0x0001, 0x0002}) {
        Bytes body;
        test::put16(body, 0);
        test::put8(body, 0);
        test::putLoop(body, {});
        test::SectionHeader header;
        header.tableId = 0x76;
        header.tableIdExtension = extension;
        header.privateIndicator = true;
        // Extensions 1 and 2 become sections 0 and 1 of a set whose last section is 1, so both are
        // needed to complete it.
        header.sectionNumber = static_cast<uint8_t>(extension - 1);
        header.lastSectionNumber = 1;
        collector.addSection(RoutedSection::parse(test::longSection(header, body), 0x0A01));
    }
    // The key has 0 where the extension would stand, so one lookup finds the set that both
    // sections went into.
    const CollectedSectionSet* set = collector.findSet(AitRctCollector::keyOf(0x0A01, 0x76, 0, 1));
    ASSERT_NE(set, nullptr);
    EXPECT_TRUE(set->isComplete());
    // Asked for with extension 2, the table reports program number 2 but still holds both
    // sections; its stream time is the 77 set in the holder above.
    std::unique_ptr<TableObject> table = collector.getTable(0x0002, 1);
    auto* rct = dynamic_cast<RctTable*>(table.get());
    ASSERT_NE(rct, nullptr);
    EXPECT_EQ(rct->getSectionCount(), 2);
    EXPECT_EQ(rct->getStreamTime(), 77u);
    EXPECT_EQ(rct->getProgramNumber(), 2);
    EXPECT_EQ(rct->getTableIdExtensionFlag(), 1);
}

}  // namespace
}  // namespace orv
