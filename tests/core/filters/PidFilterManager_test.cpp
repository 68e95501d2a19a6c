/*
 * Runs section and PES filters against a test pipeline and checks which receiver gets which data,
 * and when a PID has a channel. Starting the first filter on a PID creates the channel, later
 * filters of the same kind join it, and the last stop removes it. A delivery test sets a receiver,
 * starts its filter, routes data in and calls drain() before it looks at what was recorded. Other
 * tests cover refused starts: a PID of the other kind, a full PID, no ids left, no PID set. Two
 * tests disconnect a ring's notification to show what becomes of records nobody was told about.
 */
#include "FilterTestKit.h"

#include "engine/core/demux/DemuxBuffer.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

using test::Bytes;

// GoogleTest builds a new fixture for each test, so channels and filter ids used up in one test
// are free again in the next. Receivers are declared in the tests ahead of the filters that report
// to them, so the filters are destroyed first, and the pipeline outlives both.
class PidFilterManagerTest : public ::testing::Test {
protected:
    std::unique_ptr<PfmSectionFilter> sectionFilterOn(uint16_t pid, SectionReceiver* receiver)
    {
        return test::everySectionFilter(pipeline.manager, pid, receiver);
    }
    // The filter comes back configured but not started, and the caller owns it. Tests call start()
    // themselves because its return value is often what they check.
    std::unique_ptr<PfmPesFilter> pesFilterOn(uint16_t pid, PesReceiver* receiver)
    {
        auto f = pipeline.manager.newPesFilter();
        f->setCallback(receiver);
        f->setPid(pid);
        return f;
    }

    test::FilterPipeline pipeline;
    // Refers to a member of pipeline, so it has to stay declared after it: members are initialized
    // in declaration order.
    PidFilterManager& manager = pipeline.manager;
};

TEST_F(PidFilterManagerTest, TwoSectionFiltersShareOneChannelAndEachReceivesTheSectionOnce)
{
    test::RecordingSectionReceiver a, b;
    auto fa = sectionFilterOn(0x11, &a);
    auto fb = sectionFilterOn(0x11, &b);
    ASSERT_EQ(fa->start(), 0);
    // Taken before the second start, so the comparison below proves that fb joined the existing
    // channel and did not replace its buffer.
    const DemuxBuffer* buffer = manager.bufferOf(0x11);
    ASSERT_EQ(fb->start(), 0);
    EXPECT_EQ(manager.bufferOf(0x11), buffer);
    EXPECT_EQ(manager.sectionFilterCount(0x11), 2);

    Bytes section = test::sectionOfSize(0x42, 1, 200);
    // Damaged before routing, so the comparison below expects the bytes to arrive with the bad CRC
    // still in them.
    test::corruptCrc(section);
    pipeline.routeSections(0x11, {section});
    pipeline.drain();

    ASSERT_EQ(a.sections().size(), 1u);
    ASSERT_EQ(b.sections().size(), 1u);
    EXPECT_EQ(a.got[0].bytes, section);
    EXPECT_EQ(a.got[0].valid, 0);  // the CRC failed; the section is handed on all the same
    EXPECT_EQ(a.got[0].pid, 0x11);
    EXPECT_EQ(a.pointers[0], b.pointers[0]);  // one dispatch buffer for both
}

TEST_F(PidFilterManagerTest, TheLastStopTearsThePidDownAndARestartMakesAFreshChannel)
{
    test::RecordingSectionReceiver a, b;
    auto fa = sectionFilterOn(0x10, &a);
    auto fb = sectionFilterOn(0x10, &b);
    ASSERT_EQ(fa->start(), 0);
    ASSERT_EQ(fb->start(), 0);

    EXPECT_EQ(fa->stop(), 0);
    // Stopping a filter that is already stopped returns -1 and must not count against the channel,
    // which fb still uses.
    EXPECT_EQ(fa->stop(), -1);
    EXPECT_TRUE(manager.hasChannel(0x10));
    pipeline.routeSections(0x10, {test::sectionOfSize(0x40, 1, 50)});
    pipeline.drain();
    EXPECT_EQ(a.sections().size(), 0u);
    EXPECT_EQ(b.sections().size(), 1u);

    EXPECT_EQ(fb->stop(), 0);
    EXPECT_FALSE(manager.hasChannel(0x10));
    EXPECT_EQ(manager.bufferOf(0x10), nullptr);
    pipeline.routeSections(0x10, {test::sectionOfSize(0x40, 2, 50)});  // nobody listens

    // The same filter object is started again with its PID and receiver still set; only fa is
    // restarted, so b stays at one section.
    ASSERT_EQ(fa->start(), 0);
    EXPECT_TRUE(manager.hasChannel(0x10));
    pipeline.routeSections(0x10, {test::sectionOfSize(0x40, 3, 50)});
    pipeline.drain();
    ASSERT_EQ(a.sections().size(), 1u);
    EXPECT_EQ(a.got[0].bytes[4], 3);  // table_id_extension low byte: only the section after the restart
    EXPECT_EQ(b.sections().size(), 1u);
}

TEST_F(PidFilterManagerTest, APidCarriesEitherSectionsOrPesPackets)
{
    test::RecordingSectionReceiver s;
    test::RecordingPesReceiver p;
    auto pes = pesFilterOn(0x200, &p);
    ASSERT_EQ(pes->start(), 0);
    auto section = sectionFilterOn(0x200, &s);
    EXPECT_EQ(section->start(), -1);
    // The refused section filter leaves the channel as the PES filter made it.
    EXPECT_EQ(manager.channelKind(0x200), 1u);

    auto onSections = sectionFilterOn(0x201, &s);
    ASSERT_EQ(onSections->start(), 0);
    auto pesOnSections = pesFilterOn(0x201, &p);
    EXPECT_EQ(pesOnSections->start(), -1);

    // Null packets are never filtered; a filter without a PID cannot start.
    EXPECT_EQ(section->setPid(0x1FFF), -1);
    auto noPid = manager.newSectionFilter();
    EXPECT_EQ(noPid->start(), -1);
    EXPECT_EQ(manager.newPesFilter()->start(), -1);
    // A filter longer than the 8 bytes a spec compares is refused rather than matching nothing.
    const uint8_t nine[9] = {};
    auto tooLong = sectionFilterOn(0x202, &s);
    // The two lengths are refused at different points: 16 by setFilter() itself, 9 only by
    // start(), which must then leave no channel behind.
    EXPECT_EQ(tooLong->setFilter(16, nine, nine), -1);
    EXPECT_EQ(tooLong->setFilter(9, nine, nine), 0);
    EXPECT_EQ(tooLong->start(), -1);
    EXPECT_FALSE(manager.hasChannel(0x202));
}

TEST_F(PidFilterManagerTest, AFilterThatCannotStartSaysWhichLimitRefusedIt)
{
    test::RecordingSectionReceiver s;
    test::RecordingPesReceiver p;
    std::vector<std::unique_ptr<PfmSectionFilter>> running;
    // Keeps each filter alive in running, refused ones included, since a started filter has to go
    // on holding its id. It returns startError() because start() gives only -1 for a refusal,
    // whatever the reason.
    const auto start = [&](uint16_t pid) {
        running.push_back(sectionFilterOn(pid, &s));
        running.back()->start();
        return running.back()->startError();
    };
    // Sixteen filters fill one PID; a PES PID takes no section filter.
    for (int i = 0; i < 16; ++i)
        ASSERT_EQ(start(0x300), FilterRefusal::None);
    auto pes = pesFilterOn(0x301, &p);
    ASSERT_EQ(pes->start(), 0);
    // Refused here but its error is read only after other filters have been refused for other
    // reasons, which shows that the error belongs to the filter.
    auto noPid = manager.newSectionFilter();
    EXPECT_EQ(noPid->start(), -1);

    struct Case {
        const char* what;
        uint16_t pid;
        FilterRefusal error;
    };
    const Case cases[] = {
        {"a seventeenth filter on one PID", 0x300, FilterRefusal::PidFull},
        {"a section filter on a PES PID", 0x301, FilterRefusal::OtherKind},
        {"a free PID while ids are left", 0x302, FilterRefusal::None},
    };
    // These starts add one running filter, on 0x302, to the sixteen on 0x300. With the two refused
    // ones running then holds 19 entries, so the loop below begins at PID 0x413 and gives each new
    // filter a PID of its own, which keeps PidFull out of the way.
    for (const Case& c : cases)
        EXPECT_EQ(start(c.pid), c.error) << c.what;
    EXPECT_EQ(noPid->startError(), FilterRefusal::Refused);

    // Every one of the 255 ids in use: the next filter on any PID says so, and one stop lets it start.
    while (manager.freeSectionFilterIds() > 0)
        ASSERT_EQ(start(uint16_t(0x400 + running.size())), FilterRefusal::None);
    // Counts by started() because running also holds the two refused filters: 257 entries, 255 of
    // them started.
    EXPECT_EQ(std::count_if(running.begin(), running.end(), [](const auto& f) { return f->started(); }), 255);
    EXPECT_EQ(start(0x1000), FilterRefusal::NoFilterId);
    // PID 0x300 is full as well, but the missing id is the reason reported.
    EXPECT_EQ(start(0x300), FilterRefusal::NoFilterId);
    // This filter ran on 0x300, and its id then serves 0x1000: ids are shared by all PIDs.
    running.front()->stop();
    EXPECT_EQ(manager.freeSectionFilterIds(), 1u);
    EXPECT_EQ(start(0x1000), FilterRefusal::None);
}

TEST_F(PidFilterManagerTest, MatchAndMaskSelectSections)
{
    test::RecordingSectionReceiver nit, all;
    auto fNit = pipeline.manager.newSectionFilter();
    // table_id 0x40 or 0x41; the other seven compared bytes ignored.
    const uint8_t match[8] = {0x40};
    // A set mask bit means that bit is ignored. With match 0x40 and mask 0x01 only bit 0 is free,
    // so 0x40 and 0x41 pass, while 0x42 differs in bit 1 and fails.
    const uint8_t mask[8] = {0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    fNit->setCallback(&nit);
    fNit->setFilter(8, match, mask);
    fNit->setPid(0x10);
    ASSERT_EQ(fNit->start(), 0);
    auto fAll = sectionFilterOn(0x10, &all);
    ASSERT_EQ(fAll->start(), 0);

    pipeline.routeSections(0x10, {test::sectionOfSize(0x40, 0, 40), test::sectionOfSize(0x41, 0, 40),
                                  test::sectionOfSize(0x42, 0, 40), test::sectionOfSize(0x40, 5, 40)});
    pipeline.drain();
    // The fourth section passes too: its extension of 5 lies in bytes the mask ignores.
    ASSERT_EQ(nit.sections().size(), 3u);
    EXPECT_EQ(nit.got[0].bytes[0], 0x40);
    EXPECT_EQ(nit.got[1].bytes[0], 0x41);
    EXPECT_EQ(nit.got[2].bytes[4], 5);
    EXPECT_EQ(all.sections().size(), 4u);
}

TEST_F(PidFilterManagerTest, PesPacketsReachEveryFilterOfThePidWithTheirPcrAndAt15FiltersThePidIsFull)
{
    // Sized in full at once because the filters keep pointers to the elements; growing the vector
    // later would move them.
    std::vector<test::RecordingPesReceiver> receivers(16);
    std::vector<std::unique_ptr<PfmPesFilter>> filters;
    for (int i = 0; i < 15; ++i) {
        filters.push_back(pesFilterOn(0x300, &receivers[size_t(i)]));
        ASSERT_EQ(filters.back()->start(), 0);
    }
    auto sixteenth = pesFilterOn(0x300, &receivers[15]);
    EXPECT_EQ(sixteenth->start(), -1);
    EXPECT_EQ(manager.pesFilterCount(0x300), 15u);

    const Bytes pes = test::pesPacket(0xC0, 500);
    // Three seconds of the 27 MHz clock plus 150 ticks, 81000150 in all. The base is that divided
    // by 300, which is 270000, and the extension is the remainder, 150.
    const uint64_t pcr27 = 27000000ull * 3 + 150;
    test::TsBuilder ts;
    // The PCR goes in ahead of the PES packets so that it is already known when they are
    // delivered.
    ts.pcrPacket(0x300, pcr27);
    ts.pes(0x300, pes);
    ts.pes(0x300, pes);  // the second start completes nothing more: the first was bounded
    pipeline.route(ts);
    pipeline.drain();

    for (int i = 0; i < 15; ++i) {
        auto got = receivers[size_t(i)].packets();
        ASSERT_EQ(got.size(), 2u) << i;
        EXPECT_EQ(got[0].bytes, pes);
        EXPECT_EQ(got[0].pid, 0x300);
        EXPECT_EQ((uint64_t(got[0].pcrBaseHigh) << 1) | got[0].pcrBaseLowBit, test::pcrBase(pcr27));
        EXPECT_EQ(got[0].pcrExtension, test::pcrExtension(pcr27));
    }
    EXPECT_TRUE(receivers[15].packets().empty());

    // All fifteen have to stop before the channel goes; the refused sixteenth holds no share in
    // it.
    for (auto& f : filters)
        EXPECT_EQ(f->stop(), 0);
    EXPECT_FALSE(manager.hasChannel(0x300));
}

TEST_F(PidFilterManagerTest, AttachPidMakesAPcrTapOnlyOnAFreePid)
{
    EXPECT_EQ(manager.attachPid(0x1FFF), -1);
    EXPECT_EQ(manager.attachPid(0x100), 0);
    EXPECT_EQ(manager.channelKind(0x100), 5u);
    // The first attach made a channel, so the PID is no longer free, even for another attach.
    EXPECT_EQ(manager.attachPid(0x100), -1);
}

TEST_F(PidFilterManagerTest, ResetFiltersDropsTheRecordsWaitingInTheDemuxBuffers)
{
    test::RecordingSectionReceiver a;
    auto f = sectionFilterOn(0x11, &a);
    ASSERT_EQ(f->start(), 0);
    const auto ring = manager.bufferOf(0x11)->ring();
    // Write straight into the ring without a notification, as a record left from an aborted
    // input; it must not reach the next input's filters.
    ring->setNotifyTarget(nullptr, nullptr);
    const Bytes section = test::sectionOfSize(0x42, 1, 40);
    // With the notification connected, the dispatch thread could take the record first, and an
    // empty ring would say nothing about resetFilters().
    ASSERT_EQ(ring->writeRecord(section.data(), uint32_t(section.size()), 0x11), 0);
    manager.resetFilters();
    EXPECT_TRUE(ring->empty());
}

TEST_F(PidFilterManagerTest, ARecordWhoseNotificationWasLostIsStillDelivered)
{
    test::RecordingSectionReceiver a;
    auto f = sectionFilterOn(0x11, &a);
    ASSERT_EQ(f->start(), 0);
    const DemuxBuffer* buffer = manager.bufferOf(0x11);
    // The record arrives without its notification (as when the notification queue was full)...
    buffer->ring()->setNotifyTarget(nullptr, nullptr);
    pipeline.routeSections(0x11, {test::sectionOfSize(0x42, 1, 40)});
    // ...and is found when the dispatch thread next runs dry; a record on another PID wakes it.
    auto other = sectionFilterOn(0x12, &a);
    ASSERT_EQ(other->start(), 0);
    pipeline.routeSections(0x12, {test::sectionOfSize(0x42, 2, 40)});
    pipeline.drain();
    // One section from each PID, since both filters report to the same receiver.
    EXPECT_EQ(a.sections().size(), 2u);
}

} // namespace
} // namespace orv
