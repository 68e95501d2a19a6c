/*
 * Checks the service records built for one transport stream: their target region paths, their
 * events and event counts, and the handing of services to the collector.
 * TransportStreamServiceBuilder takes a region database, an event store and a collector, each of
 * which may be null, and its build() turns the tables into records. The database and the store are
 * filled before the records are built. The collector needs begin() before the build and finish()
 * after it, and only then are the conflict counts read from the records.
 */
#include "engine/model/services/ServiceRecord.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/common/ReceiverProfile.h"
#include "engine/model/services/ServiceCollector.h"
#include "engine/si/text/DvbTextDecoder.h"
#include "model/ModelFixtures.h"
#include "model/rules/RuleFixture.h"

namespace orv {
namespace {

using namespace model;
using test::Bytes;
using test::concat;

// Copies the paths in the order the record yields them, so the comparisons check the order of the
// regions as well as their text.
std::vector<std::string> pathsOf(const ServiceRecord& record)
{
    std::vector<std::string> paths;
    for (ModelIterator<const ServiceTargetRegion> regions = record.targetRegions(); regions.hasNext();)
        paths.push_back(regions.next()->getPath());
    return paths;
}

TEST(ServiceRecords, TargetRegionPathsFromNitEntryAndService)
{
    // Each name gives its depth, its text and then one code per level: Cardiff is 3/7, below Wales
    // with 3. The regions in targetRegion() use the same codes after their depth, followed by an
    // optional country of their own.
    const Bytes names =
        targetRegionName("GBR", {{1, "Wales", 3}, {2, "Cardiff", 3, 7}, {1, "Alba", 9}, {2, "Glasgow", 9, 1}});
    // The NIT's own region, then the entry's: the first entry carries its own country (FRA), the
    // second is the descriptor's (GBR) and so finds its names.
    auto nit = nitTable(true, 0x3001, concat({names, targetRegion("GBR", {{1, 9}})}),
                        {{4, 0x233A, concat({serviceList({{100, 1}, {101, 1}}),
                                             targetRegion("GBR", {{1, 5, 0, 0, "FRA"}, {2, 3, 7}})})}});
    auto sdt = sdtTable(true, 4, 0x233A,
                        {{100, false, true, 4, false,
                          concat({targetRegion("GBR", {{2, 3, 8}, {3, 3, 7, 0x99}}), targetRegion("IRL", {}),
                                  countryAvailability(true, {"GBR"}), countryAvailability(false, {"FRA"})})},
                         {101}});
    // Both tables go in before the database is built, since regions come from the NIT and the SDT
    // alike. The names from the NIT's first loop then also serve the service's own regions.
    TargetRegionCollector collector;
    collector.addNit(nit.get());
    collector.addSdt(sdt.get());
    std::unique_ptr<TargetRegionDatabase> database = collector.buildTargetRegions();

    TransportStreamServiceBuilder builder(database.get(), nullptr, nullptr);
    ServiceRecordList records = builder.build(nit.get(), nit->findTransportStream(0x233A, 4), nullptr, sdt.get(), nullptr);
    ASSERT_EQ(records.size(), 2u);
    // Every region a descriptor names is in the database; those without a name read "Unknown".
    EXPECT_EQ(pathsOf(*records[0]), (std::vector<std::string>{
                                        "GBR/Alba",                   // the NIT's first loop
                                        "FRA/Unknown",                // the entry's own country
                                        "GBR/Wales/Cardiff",          // the next entry is GBR's
                                        "GBR/Wales/Unknown",          // the service's
                                        "GBR/Wales/Cardiff/Unknown",  //
                                        "IRL/",                       // a descriptor without entries
                                        "GBR/",                       // country availability, flag 1 only
                                    }));
    EXPECT_EQ(pathsOf(*records[1]).size(), 3u);  // the NIT's and the entry's regions only
    // Two calls of next() pass over GBR/Alba and FRA/Unknown, so the third region is
    // GBR/Wales/Cardiff: depth 2 with the codes 3 and 7.
    ModelIterator<const ServiceTargetRegion> regions = records[0]->targetRegions();
    regions.next();
    regions.next();
    const ServiceTargetRegion* wales = regions.next();
    EXPECT_EQ(wales->getCountryCode(), (CountryCode{'G', 'B', 'R'}));
    EXPECT_EQ(wales->getDepth(), 2);
    EXPECT_EQ(wales->getSecondaryCode(), 7);

    // A level the database does not know adds nothing.
    TargetRegionDatabase walesOnly;
    // Only code 3 at depth 1 is entered. For 3/7 the path therefore stops after Wales, and for 4/7
    // already the first level is missing, which leaves "GBR/". This differs from "Unknown", which
    // stands for a region that is in the database but has no name.
    walesOnly.addTargetRegion({'G', 'B', 'R'}, 1, 3, 0, 0)->setName(*DvbTextDecoder().decode(
        reinterpret_cast<const uint8_t*>("Wales"), 5));
    EXPECT_STREQ(ServiceTargetRegion({'G', 'B', 'R'}, 2, 3, 7, 0, &walesOnly).getPath(), "GBR/Wales");
    EXPECT_STREQ(ServiceTargetRegion({'G', 'B', 'R'}, 2, 4, 7, 0, &walesOnly).getPath(), "GBR/");
}

TEST(ServiceRecords, PathIsCutOnACharacterBoundary)
{
    TargetRegionDatabase database;
    const std::string longName(120, 'x');
    const std::string accented = "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9";  // 8 x e-acute
    DvbTextDecoder decoder;
    database.addTargetRegion({'G', 'B', 'R'}, 1, 1, 0, 0)->setName(*decoder.decode(
        reinterpret_cast<const uint8_t*>(longName.data()), longName.size()));
    // UTF-8 name text (selector 0x15)
    const std::string utf8 = "\x15" + std::string(120, 'y') + accented;
    database.addTargetRegion({'G', 'B', 'R'}, 2, 1, 2, 0)->setName(*decoder.decode(
        reinterpret_cast<const uint8_t*>(utf8.data()), utf8.size()));
    // Uncut, the path would take 245 + 16 = 261 bytes, so three of the eight accented letters have
    // to go.
    ServiceTargetRegion region({'G', 'B', 'R'}, 2, 1, 2, 0, &database);
    const std::string path = region.getPath();
    // "GBR/" + 120 + "/" + 120 = 245 bytes, then 5 whole e-acute (10 bytes) fit in 255.
    EXPECT_EQ(path.size(), 255u);
    EXPECT_EQ(path.substr(path.size() - 2), "\xC3\xA9");
    // A byte of the country code that cannot be printed shows as "?". At depth 0 no level is
    // looked up, so the path is the country and its slash even with a null database.
    EXPECT_EQ(ServiceTargetRegion({'G', 'B', '\x01'}, 0, 0, 0, 0, nullptr).getPath(), std::string("GB?/"));
}

TEST(ServiceRecords, EventsAndCountsFromTheEventStore)
{
    EventTableStore store;
    auto pf = eitTable(0x4E, 0x20FA, 4, 100,
                       {{1, test::utcTime(2019, 1, 22, 12, 0, 0), test::bcdDuration(0, 30, 0), 4, false,
                         test::shortEventDescriptor("fra", "Le 12:45", "")}});
    // The three events run 10:00-11:00, 10:30-11:30 and 12:00-13:00. The second starts before the
    // first ends, which is the one overlap, and 11:30 to 12:00 is the one gap. Both events with
    // event_id 7 count as repeated, hence 2 and not 1.
    auto schedule = eitTable(0x50, 0x20FA, 4, 100,
                             {{7, test::utcTime(2019, 1, 22, 10, 0, 0), test::bcdDuration(1, 0, 0)},
                              {7, test::utcTime(2019, 1, 22, 10, 30, 0), test::bcdDuration(1, 0, 0)},
                              {8, test::utcTime(2019, 1, 22, 12, 0, 0), test::bcdDuration(1, 0, 0)}});
    store.addEit(pf.get());
    store.addEit(schedule.get());
    // Original network, transport stream and service_id 100 match those of the EIT tables, which
    // is how the events find their record.
    auto sdt = sdtTable(true, 4, 0x20FA, {{100, true, true, 4, false, test::serviceDescriptor(1, "M6", "M6")}, {101}});

    TransportStreamServiceBuilder builder(nullptr, &store, nullptr);
    ServiceRecordList records = builder.build(nullptr, nullptr, nullptr, sdt.get(), nullptr);
    ASSERT_EQ(records.size(), 2u);
    const ServiceRecord& m6 = *records[0];
    EXPECT_EQ(m6.countPresentFollowingEvents(), 1u);
    EXPECT_EQ(m6.getScheduleEventCount(), 3u);
    EXPECT_EQ(m6.getRepeatedEventIdCount(), 2u);
    EXPECT_EQ(m6.getOverlapCount(), 1u);
    EXPECT_EQ(m6.getGapCount(), 1u);

    // One event iterator for both lists: asking for the schedule restarts it there.
    ModelIterator<const EventRecord>& pfEvents = m6.presentFollowingEvents();
    ASSERT_TRUE(pfEvents.hasNext());
    // Both calls return a reference to the same iterator, so pfEvents now walks the schedule too
    // and its earlier position is lost. Finish with one list before asking for the other.
    ModelIterator<const EventRecord>& scheduleEvents = m6.scheduleEvents();
    EXPECT_EQ(&pfEvents, &scheduleEvents);
    std::vector<int> ids;
    while (scheduleEvents.hasNext())
        ids.push_back(scheduleEvents.next()->getEventId());
    EXPECT_EQ(ids, (std::vector<int>{7, 7, 8}));
    // Asking for the present/following events again puts the iterator back at the start of that
    // list, although the loop above had run it to the end of the schedule.
    const EventRecord* present = m6.presentFollowingEvents().next();
    ASSERT_NE(present, nullptr);
    ASSERT_NE(present->getName(), nullptr);
    EXPECT_STREQ(present->getName()->getText(), "Le 12:45");

    // Without an event store every count is 0 and there are no events.
    TransportStreamServiceBuilder withoutEvents(nullptr, nullptr, nullptr);
    ServiceRecordList bare = withoutEvents.build(nullptr, nullptr, nullptr, sdt.get(), nullptr);
    ASSERT_EQ(bare.size(), 2u);
    EXPECT_EQ(bare[0]->getScheduleEventCount() + bare[0]->getRepeatedEventIdCount() + bare[0]->getOverlapCount() +
                  bare[0]->getGapCount(),
              0u);
    EXPECT_FALSE(bare[0]->presentFollowingEvents().hasNext());
    EXPECT_FALSE(bare[0]->scheduleEvents().hasNext());
}

TEST(ServiceRecords, TransportStreamWithoutServicesGivesNoRecordsAndServicesReachTheCollector)
{
    // The loop entry has no descriptors and no SDT is passed, so nothing names a service: the
    // build gives no record and the collector's round stays empty.
    auto nit = nitTable(true, 0x3001, {}, {{4, 0x20FA, {}}});
    ServiceCollector collector;
    collector.begin();
    TransportStreamServiceBuilder builder(nullptr, nullptr, &collector);
    EXPECT_TRUE(builder.build(nit.get(), nit->findTransportStream(0x20FA, 4), nullptr, nullptr, nullptr).empty());
    EXPECT_EQ(collector.countGathered(), 0u);

    // Two services on one channel: the collector gets both and counts the conflict.
    test::ProfileScope everySpecifier(ReceiverProfile::kProfileAll);
    auto listed = nitTable(true, 0x3001, {},
                           {{4, 0x20FA, concat({serviceList({{1, 1}, {2, 1}}), logicalChannels({{1, 5}, {2, 5}})})}});
    ServiceRecordList records =
        builder.build(listed.get(), listed->findTransportStream(0x20FA, 4), nullptr, nullptr, nullptr);
    ASSERT_EQ(collector.countGathered(), 2u);
    // The records already exist when finish() runs, yet they show its result: two service_ids on
    // channel 5 give each a count of 2 - 1 = 1. Keep the records alive until after finish(), and
    // read the counts only then.
    collector.finish();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]->getLcnConflictCount(), 1);
    EXPECT_EQ(records[1]->getLogicalChannel(), 5);
    // Names come from the SDT's service_descriptor. Without an SDT the service name is null, so
    // callers have to check it before reading the text.
    EXPECT_FALSE(records[0]->hasShortName());
    EXPECT_EQ(records[0]->getServiceName(), nullptr);
}

}  // namespace
}  // namespace orv
