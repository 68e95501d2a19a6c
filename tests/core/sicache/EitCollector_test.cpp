#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/common/StreamClock.h"
#include "support/ClockFeed.h"
#include "engine/core/sicache/EitCollector.h"
#include "engine/core/sicache/PendingTableListener.h"
#include "engine/core/common/ReceiverProfile.h"
#include "engine/core/sicache/SIDatabase.h"
#include "engine/si/tables/EitTable.h"
#include "engine/si/text/DvbTextDecoder.h"
#include "support/PeakRss.h"
#include "support/Sanitizers.h"
#include "tests/support/SectionBuilder.h"

namespace orv {
namespace {

using test::Bytes;

constexpr uint16_t kTs = 0x0401;
constexpr uint16_t kOnid = 0x0002;
constexpr uint16_t kService = 0x1001;

// Logs "<C|N|H>:<service>" for the notifications of one service_id (H: offered as held, for the
// collector's transport stream only).
class ServiceListener final : public PendingTableListener {
public:
    ServiceListener(uint16_t serviceId, std::vector<std::string>& log) : serviceId_(serviceId), log_(log) {}
    int onComplete(uint16_t, uint8_t, int32_t extension, uint8_t) override { return take('C', extension); }
    int onNewVersion(uint16_t, uint8_t, int32_t extension, uint8_t) override { return take('N', extension); }
    int onHeld(uint16_t transportStreamId, uint16_t serviceId) override
    {
        return transportStreamId == kTs ? take('H', serviceId) : 1;
    }
    int onPat(const PatTable&) override { return 0; }
    void release() override {}

private:
    int take(char kind, int32_t extension)
    {
        if (extension != serviceId_)
            return 1;
        log_.push_back(std::string(1, kind) + ":" + std::to_string(extension));
        return 0;
    }
    uint16_t serviceId_;
    std::vector<std::string>& log_;
};

test::EitEvent event(uint16_t id, int day, int hour, Bytes descriptors = {})
{
    return test::EitEvent{id, test::utcTime(2024, 3, day, hour, 0, 0), test::bcdDuration(1, 30, 0), 4, false,
                          std::move(descriptors)};
}

Bytes pf(uint8_t sectionNumber, uint8_t version, const std::vector<test::EitEvent>& events,
         uint16_t service = kService, uint16_t onid = kOnid, uint8_t tableId = 0x4E)
{
    test::SectionHeader header;
    header.version = version;
    header.sectionNumber = sectionNumber;
    header.lastSectionNumber = 1;
    return test::eit(tableId, service, kTs, onid, events, header);
}

// The same for the present/following table of another transport stream (0x4F).
Bytes pfOther(uint8_t sectionNumber, uint8_t version, const std::vector<test::EitEvent>& events)
{
    return pf(sectionNumber, version, events, kService, kOnid, 0x4F);
}

Bytes schedule(uint8_t tableId, uint8_t sectionNumber, uint8_t version, const std::vector<test::EitEvent>& events)
{
    test::SectionHeader header;
    header.version = version;
    header.sectionNumber = sectionNumber;
    header.lastSectionNumber = 0xFF;
    return test::eit(tableId, kService, kTs, kOnid, events, header);
}

int add(EitCollector& collector, const Bytes& section, uint16_t pid = 0x12, uint64_t position = 0)
{
    return collector.addSection(RoutedSection::parse(section, pid, position));
}

// A stream of 1000 packets a second (one packet, one millisecond), routed to the given packet.
void runPacketClock(StreamClock& clock, uint64_t packets)
{
    test::runClock(clock, 188000, packets * 188);
}

std::unique_ptr<EitTable> asEit(std::unique_ptr<TableObject> table)
{
    return std::unique_ptr<EitTable>(dynamic_cast<EitTable*>(table.release()));
}

struct EitFixture : ::testing::Test {
    ReceiverProfile profile;
    EitCollector collector{&profile};
    std::vector<std::string> log;
    ServiceListener listener{kService, log};
    ServiceListener otherListener{0x2002, log};

    void SetUp() override
    {
        collector.addListener(&listener);
        collector.addListener(&otherListener);
    }
};

TEST_F(EitFixture, PresentFollowingCompletesOnceBothAreStoredAndAgainAtEachNewVersion)
{
    EXPECT_EQ(add(collector, pf(0, 1, {event(1, 4, 10)})), 0);
    EXPECT_TRUE(log.empty()) << "the present section alone does not complete";
    EXPECT_EQ(collector.getEit(kOnid, kTs, kService, 0), nullptr);
    ASSERT_NE(collector.getEit(kOnid, kTs, kService, 1), nullptr) << "kind 1 takes what is held";

    add(collector, pf(1, 1, {event(2, 4, 12)}));
    EXPECT_EQ(log, (std::vector<std::string>{"C:4097"}));
    EXPECT_TRUE(collector.lists().isDelivered(&listener));
    EXPECT_TRUE(collector.lists().isWaiting(&otherListener));

    add(collector, pf(0, 1, {event(1, 4, 10)}));
    add(collector, pf(1, 1, {event(2, 4, 12)}));
    EXPECT_EQ(log.size(), 1u) << "an identical repeat changes nothing";

    // The next version's present section alone is no table yet: version 1's following section
    // does not go out with it.
    add(collector, pf(0, 2, {event(3, 4, 11)}));
    EXPECT_EQ(log, (std::vector<std::string>{"C:4097"}));
    EXPECT_EQ(collector.getEit(kOnid, kTs, kService, 0), nullptr);

    add(collector, pf(1, 2, {event(4, 4, 13)}));
    EXPECT_EQ(log, (std::vector<std::string>{"C:4097", "N:4097"}));
    add(collector, pf(0, 2, {event(3, 4, 11)}));
    EXPECT_EQ(log.size(), 2u) << "a repeat of the new version is no newer";

    std::unique_ptr<EitTable> eit = asEit(collector.getEit(kOnid, kTs, kService, 0));
    ASSERT_NE(eit, nullptr);
    EXPECT_TRUE(eit->isPresentFollowing());
    EXPECT_TRUE(eit->isActual());
    EXPECT_EQ(eit->getPid(), 0x12);
    EXPECT_EQ(eit->getEventCount(), 2);
    auto* loop = eit->getEventLoop();
    EitEvent* present = loop->next();
    ASSERT_NE(present, nullptr);
    EXPECT_EQ(present->getEventId(), 3);
    EXPECT_EQ(present->getVersionNumber(), 2);
    EXPECT_EQ(present->getSectionNumber(), 0);
    EitEvent* following = loop->next();
    ASSERT_NE(following, nullptr);
    EXPECT_EQ(following->getEventId(), 4);
    EXPECT_EQ(following->getVersionNumber(), 2);
    EXPECT_EQ(following->getSectionNumber(), 1);
    EXPECT_FALSE(loop->hasNext());
}

// A present/following table of which one section came and the other did not is offered as held
// once per version: at the end of the input (offerHeld), and when a section of another version or
// of the other table_id begins the next table, whichever section it was. The next table never
// takes the old section as its own: it waits for both of its sections. A table with both its
// sections or a one-section table is never offered.
TEST_F(EitFixture, OneSectionWithoutTheOtherIsOfferedAsHeldOncePerVersion)
{
    test::SectionHeader single;
    single.lastSectionNumber = 0;
    const Bytes alone = test::eit(0x4E, kService, kTs, kOnid, {event(1, 4, 10)}, single);
    struct Case {
        const char* name;
        std::vector<Bytes> sections;
        std::vector<std::string> beforeEnd;
        std::vector<std::string> atEnd;  // what offerHeld adds
    };
    const Case cases[] = {
        {"present alone", {pf(0, 1, {event(1, 4, 10)})}, {}, {"H:4097"}},
        {"present repeated", {pf(0, 1, {event(1, 4, 10)}), pf(0, 1, {event(1, 4, 10)})}, {}, {"H:4097"}},
        {"next version begins, again without following",
         {pf(0, 1, {event(1, 4, 10)}), pf(0, 2, {event(3, 4, 11)}), pf(0, 2, {event(3, 4, 11)})},
         {"H:4097"},
         {"H:4097"}},
        {"next version begins with its following section",
         {pf(0, 1, {event(1, 4, 10)}), pf(1, 2, {event(2, 4, 12)})},
         {"H:4097"},
         {"H:4097"}},
        {"next version begins with its following section, then its present section",
         {pf(0, 1, {event(1, 4, 10)}), pf(1, 2, {event(2, 4, 12)}), pf(0, 2, {event(3, 4, 11)})},
         {"H:4097", "C:4097"},
         {}},
        {"both sections", {pf(0, 1, {event(1, 4, 10)}), pf(1, 1, {event(2, 4, 12)})}, {"C:4097"}, {}},
        {"both sections, then the next version's present section alone",
         {pf(0, 1, {event(1, 4, 10)}), pf(1, 1, {event(2, 4, 12)}), pf(0, 2, {event(3, 4, 11)})},
         {"C:4097"},
         {"H:4097"}},
        {"both sections, then both of the next version",
         {pf(0, 1, {event(1, 4, 10)}), pf(1, 1, {event(2, 4, 12)}), pf(1, 2, {event(3, 4, 12)}),
          pf(0, 2, {event(2, 4, 10)})},
         {"C:4097", "N:4097"},
         {}},
        {"following alone", {pf(1, 1, {event(2, 4, 12)})}, {}, {"H:4097"}},
        {"following without events, alone", {pf(1, 1, {})}, {}, {"H:4097"}},
        // The capture may have begun just after version 1's present section: its following
        // section is shown as it came, and version 2 is a table once both of its sections came.
        {"following alone, next version begins with its present section",
         {pf(1, 1, {event(2, 4, 12)}), pf(0, 2, {event(3, 4, 11)})},
         {"H:4097"},
         {"H:4097"}},
        {"following alone, next version begins with its present section, then its following",
         {pf(1, 1, {event(2, 4, 12)}), pf(0, 2, {event(3, 4, 11)}), pf(1, 2, {event(4, 4, 13)})},
         {"H:4097", "C:4097"},
         {}},
        {"following alone, next version begins with its following section",
         {pf(1, 1, {event(2, 4, 12)}), pf(1, 2, {event(4, 4, 13)})},
         {"H:4097"},
         {"H:4097"}},
        // The actual and the other table of one service's key are two tables, never one.
        {"present of the actual table, following of the other",
         {pf(0, 1, {event(1, 4, 10)}), pfOther(1, 1, {event(2, 4, 12)})},
         {"H:4097"},
         {"H:4097"}},
        {"actual and other present sections alternating: each offered once",
         {pf(0, 1, {event(1, 4, 10)}), pfOther(0, 1, {event(1, 4, 10)}), pf(0, 1, {event(1, 4, 10)}),
          pfOther(0, 1, {event(1, 4, 10)})},
         {"H:4097"},
         {"H:4097"}},
        {"one-section table", {alone}, {}, {}},
        {"another service", {pf(0, 1, {event(1, 4, 10)}, 0x2002)}, {}, {"H:8194"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        collector.reset();
        collector.removeListener(&listener);
        collector.removeListener(&otherListener);
        collector.addListener(&listener);
        collector.addListener(&otherListener);
        log.clear();
        for (const Bytes& section : c.sections)
            add(collector, section);
        EXPECT_EQ(log, c.beforeEnd);
        log.clear();
        EXPECT_EQ(collector.offerHeld(nullptr), static_cast<int>(c.atEnd.size()));
        EXPECT_EQ(log, c.atEnd);
        log.clear();
        EXPECT_EQ(collector.offerHeld(nullptr), 0) << "each version once";
        EXPECT_TRUE(log.empty());
    }
    // Stopped after the first of three held tables: the other two are not offered, and their
    // services' EIT may be missing; the one offered is not.
    collector.reset();
    for (uint16_t service : {0x1001, 0x1002, 0x1003})
        add(collector, pf(0, 1, {event(1, 4, 10)}, service));
    log.clear();
    EXPECT_FALSE(collector.leftOut().notHandedOn);
    int asked = 0;
    EXPECT_EQ(collector.offerHeld(nullptr, [&asked] { return ++asked > 1; }), 1);
    EXPECT_EQ(log, std::vector<std::string>{"H:4097"});
    // What was kept from the listeners kept the rules of those tables from running.
    EXPECT_TRUE(collector.leftOut().notHandedOn);
    EXPECT_FALSE(collector.mayBeMissing(kTs, 0x1001));
    EXPECT_TRUE(collector.mayBeMissing(kTs, 0x1002));
    EXPECT_TRUE(collector.mayBeMissing(kTs, 0x1003));
    // A table the searcher did not hand on: its service's EIT may be missing too.
    collector.markUndelivered(kTs, 0x1001);
    EXPECT_TRUE(collector.mayBeMissing(kTs, 0x1001));
    // So may that of a service marked before it has a store (a stopped scan did not ask for it),
    // also once its sections come; the next input starts afresh.
    collector.reset();
    EXPECT_FALSE(collector.leftOut().notHandedOn);
    collector.markUndelivered(kTs, 0x1004);
    EXPECT_TRUE(collector.leftOut().notHandedOn);
    EXPECT_TRUE(collector.mayBeMissing(kTs, 0x1004));
    add(collector, pf(0, 1, {event(1, 4, 10)}, 0x1004));
    add(collector, pf(1, 1, {event(2, 4, 12)}, 0x1004));
    EXPECT_TRUE(collector.mayBeMissing(kTs, 0x1004));
    EXPECT_FALSE(collector.mayBeMissing(kTs, 0x1005));
    collector.reset();
    EXPECT_FALSE(collector.mayBeMissing(kTs, 0x1004));
    EXPECT_FALSE(collector.leftOut().notHandedOn);

    // Being offered a held table leaves a listener waiting for the whole one.
    collector.reset();
    add(collector, pf(0, 1, {event(1, 4, 10)}));
    collector.offerHeld(nullptr);
    EXPECT_TRUE(collector.lists().isWaiting(&listener));
    std::unique_ptr<EitTable> held = asEit(collector.getEit(kOnid, kTs, kService, 1));
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->getEventCount(), 1);
    EXPECT_TRUE(held->holdsPresentSection());
    EXPECT_FALSE(held->holdsFollowingSection());

    // A following section held alone is handed on as it is: its event, in its role.
    collector.reset();
    add(collector, pf(1, 1, {event(2, 4, 12)}));
    collector.offerHeld(nullptr);
    held = asEit(collector.getEit(kOnid, kTs, kService, 1));
    ASSERT_NE(held, nullptr);
    EXPECT_FALSE(held->holdsPresentSection());
    EXPECT_TRUE(held->holdsFollowingSection());
    ASSERT_EQ(held->getEventCount(), 1);
    EitEvent* following = held->getEventLoop()->next();
    ASSERT_NE(following, nullptr);
    EXPECT_EQ(following->getEventId(), 2);
    EXPECT_EQ(following->getSectionNumber(), 1);
}

// Whatever the order of the sections, every table handed on (whole, or held) is made of the
// sections of one version of one table_id, and each event comes with that version.
TEST_F(EitFixture, NoTableMixesVersionsOrTableIds)
{
    // Tables built when a listener is told, as the SI cache builds them: "C"/"N" whole, "H" held.
    class Building final : public PendingTableListener {
    public:
        explicit Building(EitCollector& collector) : collector_(collector) {}
        int onComplete(uint16_t, uint8_t, int32_t, uint8_t) override { return take('C', 0); }
        int onNewVersion(uint16_t, uint8_t, int32_t, uint8_t) override { return take('N', 0); }
        int onHeld(uint16_t, uint16_t) override { return take('H', 1); }
        int onPat(const PatTable&) override { return 0; }
        void release() override {}
        std::vector<std::string> tables;

    private:
        // "<how>:<table_id> <event_id>v<version>/<section_number> ..."
        int take(char how, uint8_t kind)
        {
            std::unique_ptr<EitTable> eit = asEit(collector_.getEit(kOnid, kTs, kService, kind));
            if (!eit)
                return 1;
            std::string line = std::string(1, how) + ":";
            auto* loop = eit->getEventLoop();
            while (loop->hasNext()) {
                if (EitEvent* e = loop->next())
                    line += " " + std::to_string(e->getTableId()) + "/" + std::to_string(e->getEventId()) + "v" +
                            std::to_string(e->getVersionNumber()) + "s" + std::to_string(e->getSectionNumber());
            }
            tables.push_back(line);
            return 0;
        }
        EitCollector& collector_;
    };
    struct Case {
        const char* name;
        std::vector<Bytes> sections;
        std::vector<std::string> tables;  // then those offered at the end
    };
    const Case cases[] = {
        {"present changes version first",
         {pf(0, 1, {event(1, 4, 10)}), pf(1, 1, {event(2, 4, 12)}), pf(0, 2, {event(3, 4, 11)}),
          pf(1, 1, {event(2, 4, 12)}), pf(1, 2, {event(4, 4, 13)})},
         {"C: 78/1v1s0 78/2v1s1", "N: 78/3v2s0 78/4v2s1"}},
        {"following changes version first, the old present section repeated",
         {pf(0, 1, {event(1, 4, 10)}), pf(1, 1, {event(2, 4, 12)}), pf(1, 2, {event(4, 4, 13)}),
          pf(0, 1, {event(1, 4, 10)}), pf(0, 2, {event(3, 4, 11)}), pf(0, 1, {event(1, 4, 10)})},
         {"C: 78/1v1s0 78/2v1s1", "N: 78/3v2s0 78/4v2s1", "H: 78/1v1s0"}},
        {"following changes version first",
         {pf(0, 1, {event(1, 4, 10)}), pf(1, 1, {event(2, 4, 12)}), pf(1, 2, {event(4, 4, 13)}),
          pf(0, 2, {event(3, 4, 11)})},
         {"C: 78/1v1s0 78/2v1s1", "N: 78/3v2s0 78/4v2s1"}},
        {"an old following section alone, then the next version",
         {pf(1, 3, {event(2, 4, 12)}), pf(0, 6, {event(1, 4, 10)}), pf(1, 6, {event(2, 4, 12)})},
         {"H: 78/2v3s1", "C: 78/1v6s0 78/2v6s1"}},
        {"a lone section of the old version at the end",
         {pf(0, 1, {event(1, 4, 10)}), pf(1, 1, {event(2, 4, 12)}), pf(0, 2, {event(3, 4, 11)})},
         {"C: 78/1v1s0 78/2v1s1", "H: 78/3v2s0"}},
        {"the other table_id in between",
         {pf(0, 1, {event(1, 4, 10)}), pfOther(1, 1, {event(5, 4, 12)}), pf(1, 1, {event(2, 4, 12)}),
          pf(0, 1, {event(1, 4, 10)})},
         {"H: 78/1v1s0", "H: 79/5v1s1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EitCollector fresh(&profile);
        Building building(fresh);
        fresh.addListener(&building);
        for (const Bytes& section : c.sections)
            add(fresh, section);
        fresh.offerHeld(nullptr);
        EXPECT_EQ(building.tables, c.tables);
    }
}

// A table held says how long the stream ran from the first section of its version until it was
// held: until the input ended, or until the next version began (its partner may just not have been
// due); a stream without a rate says nothing.
TEST_F(EitFixture, ATableHeldSaysHowLongItsVersionHadToComplete)
{
    StreamClock clock;
    runPacketClock(clock, 8000);
    collector.setStreamClock(&clock);
    auto at = [&](uint64_t packet, const Bytes& section) { add(collector, section, 0x12, packet * 188); };
    at(1000, pf(0, 1, {event(1, 4, 10)}));
    at(3000, pf(0, 1, {event(1, 4, 10)}));
    at(5000, pf(1, 2, {event(3, 4, 11)}));  // version 1 is offered as held here
    std::unique_ptr<EitTable> first = asEit(collector.getEit(kOnid, kTs, kService, 1));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getHeldAtEndMs(), std::nullopt) << "version 2 has just begun";
    at(7000, pf(1, 2, {event(3, 4, 11)}));
    EXPECT_EQ(collector.offerHeld(&clock), 1);
    std::unique_ptr<EitTable> last = asEit(collector.getEit(kOnid, kTs, kService, 1));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->getHeldAtEndMs(), std::optional<uint64_t>(3000));
    EXPECT_EQ(last->getVersionNumber(), 2);

    // What the held version 1 was handed on with, as a listener builds it when it is told.
    struct Timing final : PendingTableListener {
        EitCollector* collector = nullptr;
        std::vector<std::optional<uint64_t>> held;
        int onComplete(uint16_t, uint8_t, int32_t, uint8_t) override { return 1; }
        int onNewVersion(uint16_t, uint8_t, int32_t, uint8_t) override { return 1; }
        int onHeld(uint16_t, uint16_t) override
        {
            held.push_back(asEit(collector->getEit(kOnid, kTs, kService, 1))->getHeldAtEndMs());
            return 0;
        }
        int onPat(const PatTable&) override { return 0; }
        void release() override {}
    } timing;
    timing.collector = &collector;
    collector.reset();
    collector.addListener(&timing);
    at(1000, pf(0, 1, {event(1, 4, 10)}));
    at(2500, pf(1, 2, {event(3, 4, 11)}));
    EXPECT_EQ(timing.held, (std::vector<std::optional<uint64_t>>{1500}));
    collector.removeListener(&timing);

    collector.reset();
    clock.reset();  // no PCR: no time
    at(1000, pf(0, 1, {event(1, 4, 10)}));
    EXPECT_EQ(collector.offerHeld(&clock), 1);
    std::unique_ptr<EitTable> unrated = asEit(collector.getEit(kOnid, kTs, kService, 1));
    ASSERT_NE(unrated, nullptr);
    EXPECT_EQ(unrated->getHeldAtEndMs(), std::nullopt);
}

TEST_F(EitFixture, CurrentNextZeroIsIgnoredAndNetworksShareTheStoreOfTheirService)
{
    test::SectionHeader header;
    header.currentNext = false;
    header.lastSectionNumber = 1;
    EXPECT_EQ(add(collector, test::eit(0x4E, kService, kTs, kOnid, {event(1, 4, 10)}, header)), 0);
    EXPECT_EQ(collector.storeCount(), 0u);

    add(collector, pf(0, 1, {event(1, 4, 10)}, kService, 0x0001));
    add(collector, pf(1, 1, {event(2, 4, 12)}, kService, 0x0099));
    EXPECT_EQ(collector.storeCount(), 1u);
    EXPECT_EQ(log, (std::vector<std::string>{"C:4097"}));
}

TEST_F(EitFixture, AnEmptyFollowingSectionIsRecordedAsEmpty)
{
    add(collector, pf(0, 1, {event(1, 4, 10)}));
    add(collector, pf(1, 1, {}));
    std::unique_ptr<EitTable> eit = asEit(collector.getEit(kOnid, kTs, kService, 0));
    ASSERT_NE(eit, nullptr);
    EXPECT_TRUE(eit->hasEmptySection(1));
    EXPECT_FALSE(eit->hasEmptySection(0));
    EXPECT_EQ(eit->getEventCount(), 1);
    EitEvent* present = eit->getEventLoop()->next();
    ASSERT_NE(present, nullptr);
    EXPECT_EQ(present->getSectionNumber(), 0);
}

TEST_F(EitFixture, ScheduleIsDroppedWhileTheProfileFlagIsClear)
{
    profile.setEitSchedule(0);
    EXPECT_EQ(add(collector, schedule(0x50, 0, 1, {event(5, 4, 1)})), -1);
    EXPECT_EQ(add(collector, schedule(0x6F, 0, 1, {event(5, 4, 1)})), -1);
    EXPECT_EQ(add(collector, schedule(0xD1, 0, 1, {event(5, 4, 1)})), -1);
    add(collector, pf(0, 1, {event(1, 4, 10)}));
    EitTableWalk* walk = collector.eitTables();
    ASSERT_NE(walk, nullptr);
    EitTable* eit = walk->next();
    ASSERT_NE(eit, nullptr);
    EXPECT_TRUE(eit->isSchedule());
    EXPECT_EQ(eit->getEventCount(), 0);
    eit->release();
    EXPECT_EQ(walk->next(), nullptr);
    walk->release();
}

TEST_F(EitFixture, ALaterBaseDayFreesEarlierDaysAndARepeatingScheduleDoesNotGrow)
{
    profile.setEitSchedule(1);
    // Day 4 in slot 0 of 0x50 section 0, day 5 in section 64 (second day of the table).
    add(collector, schedule(0x50, 0, 1, {event(10, 4, 1)}));
    add(collector, schedule(0x50, 64, 1, {event(11, 5, 1)}));
    add(collector, schedule(0x50, 8, 1, {event(12, 4, 3)}));
    const EitServiceStore* store = collector.findStore(EitCollector::keyOf(kTs, kService));
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->getScheduleNodeCount(), 3u);
    const uint32_t full = store->getTotalBytes();
    EXPECT_GT(full, 0u);

    // Repeating the same sections any number of times keeps the same memory.
    for (int i = 0; i < 50; ++i) {
        add(collector, schedule(0x50, 0, 1, {event(10, 4, 1)}));
        add(collector, schedule(0x50, 64, 1, {event(11, 5, 1)}));
        add(collector, schedule(0x50, 8, 1, {event(12, 4, 3)}));
    }
    EXPECT_EQ(store->getTotalBytes(), full);
    EXPECT_EQ(store->getScheduleNodeCount(), 3u);

    // The next day the schedule starts on day 5: day 4 goes.
    add(collector, schedule(0x50, 0, 2, {event(11, 5, 1)}));
    EXPECT_EQ(store->getScheduleNodeCount(), 1u);
    EXPECT_EQ(store->getBaseDay(), test::utcTime(2024, 3, 5, 0, 0, 0) >> 24);
    EXPECT_LT(store->getTotalBytes(), full);
    EXPECT_FALSE(store->findEvent(10).data());
    EXPECT_EQ(store->findEvent(11).size(), 12u);

    std::unique_ptr<EitTable> eit = asEit(collector.getEit(kOnid, kTs, kService, 2));
    ASSERT_NE(eit, nullptr);
    EXPECT_EQ(eit->getEventCount(), 1);
}

// Days on both sides of the end of the 16-bit MJD (2038-04-22, then field 0): the later day is
// kept after the earlier one, and when the schedule moves on the earlier one is freed.
TEST_F(EitFixture, ScheduleDaysAcrossTheMjdWrapKeepTheirOrder)
{
    profile.setEitSchedule(1);
    auto at = [](uint16_t id, int day) {
        return test::EitEvent{id, test::utcTime(2038, 4, day, 12, 0, 0), test::bcdDuration(1, 0, 0), 4, false, {}};
    };
    ASSERT_EQ(test::utcTime(2038, 4, 23, 0, 0, 0) >> 24, 0u);  // the field starts again at 0
    add(collector, schedule(0x50, 0, 1, {at(20, 22)}));
    add(collector, schedule(0x50, 64, 1, {at(21, 23)}));
    const EitServiceStore* store = collector.findStore(EitCollector::keyOf(kTs, kService));
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->getScheduleNodeCount(), 2u);
    EXPECT_EQ(store->getBaseDay(), 65535u);
    EXPECT_EQ(store->findEvent(21).size(), 12u);

    // The next day the schedule starts on 2038-04-23: 04-22 goes, 04-23 stays.
    add(collector, schedule(0x50, 0, 2, {at(21, 23)}));
    EXPECT_EQ(store->getScheduleNodeCount(), 1u);
    EXPECT_EQ(store->getBaseDay(), 65536u);
    EXPECT_FALSE(store->findEvent(20).data());
    EXPECT_EQ(store->findEvent(21).size(), 12u);
}

TEST_F(EitFixture, ScheduleSectionsWithoutEventsAreNotStored)
{
    profile.setEitSchedule(1);
    add(collector, schedule(0x50, 0, 1, {}));
    const EitServiceStore* store = collector.findStore(EitCollector::keyOf(kTs, kService));
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->getScheduleNodeCount(), 0u);
}

TEST_F(EitFixture, ResetForgetsTheStoresButNotTheListeners)
{
    add(collector, pf(0, 1, {event(1, 4, 10)}));
    add(collector, pf(1, 1, {event(2, 4, 12)}));
    collector.reset();
    EXPECT_EQ(collector.storeCount(), 0u);
    EXPECT_TRUE(collector.lists().isDelivered(&listener));
    EXPECT_EQ(collector.getEit(kOnid, kTs, kService, 1), nullptr);
}

TEST_F(EitFixture, ManyServicesAllReachTheirListeners)
{
    std::vector<std::unique_ptr<ServiceListener>> listeners;
    for (uint16_t s = 1; s <= 200; ++s) {
        listeners.push_back(std::make_unique<ServiceListener>(s, log));
        collector.addListener(listeners.back().get());
    }
    for (uint16_t s = 1; s <= 200; ++s) {
        add(collector, pf(0, 1, {event(1, 4, 10)}, s));
        add(collector, pf(1, 1, {event(2, 4, 12)}, s));
    }
    EXPECT_EQ(log.size(), 200u);
}

// ---------------------------------------------------------------------------------------------
// The bounds of the stores

// A present/following section of another transport stream, without events, for the n-th service
// of a stream that names a new one in every section.
Bytes newServiceSection(size_t n)
{
    return test::eit(0x4F, uint16_t(n), uint16_t(0x1000 + (n >> 16)), kOnid, {});
}

// Sections of one service of about 3 KiB each (15 events with a 200-character text).
std::vector<test::EitEvent> fullEvents(int day)
{
    const std::string text(200, 'x');
    std::vector<test::EitEvent> events;
    for (uint16_t k = 0; k < 15; ++k)
        events.push_back(event(k, day, k % 24, test::shortEventDescriptor("eng", "Film", text)));
    return events;
}

// Ten and a hundred times the bound of services, each named once: the first services are kept,
// every other is counted (distinct services as far as the count's fixed table tells them apart),
// and the memory held past the bound is the same.
TEST(EitStoreBounds, ServicesPastTheBoundAreCountedAndTheMemoryStaysFlat)
{
    constexpr size_t kBound = EitStoreLimits::kServices;
    struct Case {
        size_t times;
        uint64_t services;  // in the count
        bool uncounted;
    };
    const Case cases[] = {
        {10, 9 * kBound, false},
        {100, EitCollector::kCountedServices, true},
    };
    ReceiverProfile profile;
    std::vector<uint64_t> grown;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.times);
        const size_t sent = c.times * kBound;
        const bool measured = test::resetPeakRss();
        const uint64_t before = test::peakRssBytes();
        {
            EitCollector collector(&profile);
            for (size_t n = 0; n < sent; ++n)
                add(collector, newServiceSection(n));
            EXPECT_EQ(collector.storeCount(), kBound);
            EXPECT_EQ(collector.heldBytes(), kBound * (EitServiceStore::kStoreBytes + EitServiceStore::kNodeBytes));
            const EitLeftOut out = collector.leftOut();
            EXPECT_EQ(out.sections, sent - kBound);
            EXPECT_EQ(out.services, c.services);
            EXPECT_EQ(out.uncounted, c.uncounted);
            // A kept service has all it was sent; one turned away may have had EIT.
            EXPECT_FALSE(collector.mayBeMissing(0x1000, 0));
            EXPECT_FALSE(collector.mayBeMissing(0x1000, uint16_t(kBound - 1)));
            EXPECT_TRUE(collector.mayBeMissing(0x1000, uint16_t(kBound)));
            EXPECT_EQ(collector.mayBeMissing(0x7777, 1), c.uncounted);
            // Each input starts with nothing turned away.
            collector.reset();
            EXPECT_FALSE(collector.leftOut().any());
            EXPECT_EQ(collector.heldBytes(), 0u);
        }
        if (measured && before > 0)
            grown.push_back(test::peakRssBytes() - std::min(before, test::peakRssBytes()));
    }
    if (grown.size() == 2)
        std::printf("peak grew by %llu KiB at 10x the bound, %llu KiB at 100x\n",
                    static_cast<unsigned long long>(grown[0] >> 10), static_cast<unsigned long long>(grown[1] >> 10));
    if (grown.size() == 2 && !test::kSanitized) {
        // Unbounded, the stores of the 737,280 further services would take some 230 MiB more.
        EXPECT_LT(grown[1], grown[0] + (uint64_t{4} << 20))
            << "peak grew by " << (grown[0] >> 10) << " KiB at 10x, " << (grown[1] >> 10) << " KiB at 100x";
    }
}

// Whatever one service sends (every present/following section_number, or schedule days that go
// back one by one, so that no day is ever over), the stores hold no more than their byte budget;
// what did not fit is counted, the service once; a new version of a kept section that is no
// longer still comes in, and so does a repetition.
TEST(EitStoreBounds, TheByteBudgetHoldsWhateverOneServiceSends)
{
    constexpr uint64_t kBudget = 256 << 10;
    constexpr int kSent = 200;
    struct Case {
        const char* name;
        uint8_t kind;  // of the store's sections
        std::function<Bytes(int, uint8_t)> section;  // the i-th section in a version
    };
    const Case cases[] = {
        {"present/following sections of every section_number", 0,
         [](int i, uint8_t version) {
             test::SectionHeader header;
             header.version = version;
             header.sectionNumber = uint8_t(i);
             header.lastSectionNumber = 0xFF;
             return test::eit(0x4E, kService, kTs, kOnid, fullEvents(4), header);
         }},
        {"schedule days that go back", 2,
         [](int i, uint8_t version) {
             test::SectionHeader header;
             header.version = version;
             header.sectionNumber = uint8_t(i % 8 * 8);
             header.lastSectionNumber = 0xFF;
             return test::eit(0x50, kService, kTs, kOnid, fullEvents(28 - i / 8), header);
         }},
    };
    ReceiverProfile profile;
    profile.setEitSchedule(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EitCollector collector(&profile, EitStoreLimits{16, kBudget});
        const size_t sectionBytes = c.section(0, 0).size();
        for (int i = 0; i < kSent; ++i)
            add(collector, c.section(i, 0));
        EXPECT_LE(collector.heldBytes(), kBudget);
        EXPECT_GT(collector.heldBytes() + sectionBytes + EitServiceStore::kNodeBytes, kBudget);
        const EitServiceStore* store = collector.findStore(EitCollector::keyOf(kTs, kService));
        ASSERT_NE(store, nullptr);
        const uint64_t kept = store->getNodeCount();
        EXPECT_GT(kept, 50u);
        EXPECT_LT(kept, uint64_t(kSent));
        EitLeftOut out = collector.leftOut();
        EXPECT_EQ(out.sections, kSent - kept);
        EXPECT_EQ(out.services, 1u);
        EXPECT_TRUE(collector.mayBeMissing(kTs, kService));

        // The first section again, and in its next version: nothing more is left out.
        add(collector, c.section(0, 0));
        add(collector, c.section(0, 1));
        bool newVersionKept = false;
        store->forEachSection(c.kind, [&](const StoredEitSection& stored) {
            newVersionKept = newVersionKept || (stored.sectionNumber == 0 && stored.versionNumber == 1);
        });
        EXPECT_TRUE(newVersionKept);
        EXPECT_EQ(collector.leftOut().sections, kSent - kept);
        EXPECT_LE(collector.heldBytes(), kBudget);

        // Another service once the budget is spent: turned away, and counted too.
        for (int i = 0; i < kSent; ++i)
            add(collector, c.section(i, 1));
        add(collector, pf(0, 1, {event(1, 4, 10)}, 0x2002));
        EXPECT_EQ(collector.findStore(EitCollector::keyOf(kTs, 0x2002)), nullptr);
        out = collector.leftOut();
        EXPECT_EQ(out.services, 2u);
        EXPECT_TRUE(collector.mayBeMissing(kTs, 0x2002));
        EXPECT_LE(collector.heldBytes(), kBudget);
    }
}

// Stopped after two of five schedules, the walk marks the three it did not hand on: their EIT
// may have come without reaching the tables. Nothing was left out under the bounds.
TEST_F(EitFixture, AWalkStoppedBeforeItsEndMarksTheServicesItDidNotComeTo)
{
    profile.setEitSchedule(1);
    for (uint16_t s = 1; s <= 5; ++s)
        add(collector, test::eit(0x50, s, kTs, kOnid, {event(1, 4, 10)}, {}));
    EitTableWalk* walk = collector.eitTables();
    for (int i = 0; i < 2; ++i) {
        EitTable* eit = walk->next();
        ASSERT_NE(eit, nullptr);
        eit->release();
    }
    walk->release();
    for (uint16_t s = 1; s <= 5; ++s)
        EXPECT_EQ(collector.mayBeMissing(kTs, s), s > 2) << s;
    EXPECT_FALSE(collector.leftOut().any());
    EXPECT_TRUE(collector.leftOut().notHandedOn);

    // A walk to its end marks none.
    collector.reset();
    for (uint16_t s = 1; s <= 5; ++s)
        add(collector, test::eit(0x50, s, kTs, kOnid, {event(1, 4, 10)}, {}));
    walk = collector.eitTables();
    while (EitTable* eit = walk->next())
        eit->release();
    walk->release();
    for (uint16_t s = 1; s <= 5; ++s)
        EXPECT_FALSE(collector.mayBeMissing(kTs, s)) << s;
    EXPECT_FALSE(collector.leftOut().notHandedOn);
}

// ---------------------------------------------------------------------------------------------
// The table's events

struct EventCase {
    const char* name;
    Bytes descriptors;
    uint32_t duration;
    uint32_t expectedDuration;
    bool hasName;
};

TEST(EitTableEvents, FieldsNamesAndDurations)
{
    const std::vector<EventCase> cases = {
        {"named", test::shortEventDescriptor("eng", "News", "Headlines"), test::bcdDuration(1, 30, 0), 5400, true},
        {"unnamed", {}, test::bcdDuration(0, 0, 59), 59, false},
        {"other descriptor", test::descriptor(0x54, Bytes{0x12, 0x34}), test::bcdDuration(23, 59, 59), 86399, false},
    };
    for (const EventCase& c : cases) {
        SCOPED_TRACE(c.name);
        ReceiverProfile profile;
        EitCollector collector(&profile);
        test::EitEvent e{7, test::utcTime(1993, 10, 13, 12, 45, 0), c.duration, 2, true, c.descriptors};
        add(collector, pf(0, 3, {e}));
        std::unique_ptr<EitTable> eit = asEit(collector.getEit(kOnid, kTs, kService, 1));
        ASSERT_NE(eit, nullptr);
        EitEvent* ev = eit->getEventLoop()->next();
        ASSERT_NE(ev, nullptr);
        EXPECT_EQ(ev->getEventId(), 7);
        EXPECT_EQ(ev->getServiceId(), kService);
        EXPECT_EQ(ev->getTransportStreamId(), kTs);
        EXPECT_EQ(ev->getOriginalNetworkId(), kOnid);
        EXPECT_EQ(ev->getTableId(), 0x4E);
        EXPECT_EQ(ev->getVersionNumber(), 3);
        EXPECT_EQ(ev->getDuration(), c.expectedDuration);
        EXPECT_EQ(ev->getRunningStatus(), 2);
        EXPECT_EQ(ev->getFreeCaMode(), 1);
        EXPECT_EQ(ev->getStartSeconds(), ((49273LL * 24 + 12) * 60 + 45) * 60);
        const UtcTime* start = ev->getStartTime();
        ASSERT_NE(start, nullptr);
        EXPECT_EQ(start->getYear(), 1993);
        DvbString* name = ev->getEventName();
        EXPECT_EQ(name != nullptr, c.hasName);
        if (name != nullptr) {
            EXPECT_STREQ(name->getText(), "News");
        }
        if (c.descriptors.empty())
            EXPECT_EQ(ev->getDescriptorsByTag(0x4D, -1), nullptr);
        else
            EXPECT_EQ(ev->getDescriptors()->remaining(), 1);
        EXPECT_EQ(ev->getDescriptorsByTag(0x7F, -1), nullptr);
    }
}

TEST(EitTableEvents, NineEmptySectionsRecordEightAndBadLoopLengthsEndTheSection)
{
    ReceiverProfile profile;
    profile.setEitSchedule(1);
    EitCollector collector(&profile);
    for (uint8_t n = 0; n < 9; ++n) {
        test::SectionHeader header;
        header.sectionNumber = n;
        header.lastSectionNumber = 8;
        add(collector, test::eit(0x4E, kService, kTs, kOnid, {}, header));
    }
    std::unique_ptr<EitTable> eit = asEit(collector.getEit(kOnid, kTs, kService, 1));
    ASSERT_NE(eit, nullptr);
    for (uint8_t n = 0; n < 8; ++n)
        EXPECT_TRUE(eit->hasEmptySection(n));
    EXPECT_FALSE(eit->hasEmptySection(8));
    EXPECT_EQ(eit->getEventCount(), 0);

    // An event whose descriptors_loop_length runs past the section: the events before it stay.
    Bytes section = pf(0, 1, {event(1, 4, 10), event(2, 4, 11, test::shortEventDescriptor("eng", "A", ""))});
    const size_t secondLoopLength = 14 + 12 + 12 - 2;
    section[secondLoopLength] = 0x0F;
    section[secondLoopLength + 1] = 0xFF;
    test::fixCrc(section);
    ReceiverProfile profile2;
    EitCollector collector2(&profile2);
    add(collector2, section);
    eit = asEit(collector2.getEit(kOnid, kTs, kService, 1));
    ASSERT_NE(eit, nullptr);
    EXPECT_EQ(eit->getEventCount(), 1);
    EitEvent* first = eit->getEventLoop()->next();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getEventId(), 1);
}

TEST(EitTableEvents, AScheduleLargerThanTheOldFixedBufferKeepsEveryEvent)
{
    ReceiverProfile profile;
    profile.setEitSchedule(1);
    EitCollector collector(&profile);
    const Bytes text(200, 'x');
    Bytes longEvent = test::shortEventDescriptor("eng", "Film", std::string(text.begin(), text.end()));
    uint32_t sent = 0;
    for (int day = 1; day <= 8; ++day) {
        for (uint8_t slot = 0; slot < 64; slot += 8) {
            std::vector<test::EitEvent> events;
            for (int k = 0; k < 4; ++k)
                events.push_back(event(static_cast<uint16_t>(sent++), day, slot / 8 * 3, longEvent));
            const int index = day - 1;
            add(collector, schedule(static_cast<uint8_t>(0x50 + index / 4),
                                    static_cast<uint8_t>((index % 4) << 6 | slot), 1, events));
        }
    }
    std::unique_ptr<EitTable> eit = asEit(collector.getEit(kOnid, kTs, kService, 2));
    ASSERT_NE(eit, nullptr);
    EXPECT_EQ(eit->getEventTotal(), sent);
    uint32_t walked = 0;
    auto* loop = eit->getEventLoop();
    while (loop->hasNext())
        walked += loop->next() != nullptr ? 1 : 0;
    EXPECT_EQ(walked, sent);
}

}  // namespace
}  // namespace orv
