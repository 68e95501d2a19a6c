/*
 * Feeds hand-built event information tables into an EventTableStore and checks the records and
 * counts that come back for one service. The table_id picks the list: 0x4E and 0x4F fill the
 * present/following events, 0x50 the schedule. Tables add up in the order they are stored, so
 * expectations that index into a list or compare with an earlier event depend on the order of the
 * addEit calls. Each test builds its own stores, so no state passes between tests.
 */
#include "engine/model/events/EventTableStore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/si/text/DvbTextDecoder.h"
#include "model/ModelFixtures.h"

namespace orv {
namespace {

using namespace model;
using test::bcdDuration;
using test::Bytes;
using test::concat;
using test::utcTime;

constexpr uint16_t kNetwork = 0x20FA;
constexpr uint16_t kStream = 4;
constexpr uint16_t kService = 0x101;

// Every event falls on the same day, so start times compare by hour and minute alone. The duration
// is split for the BCD field: 60 minutes become 1 h 0 min, 25 become 0 h 25 min.
test::EitEvent event(uint16_t id, int hour, int minute, int durationMinutes, Bytes descriptors = {})
{
    return {id, utcTime(2019, 1, 22, hour, minute, 0), bcdDuration(durationMinutes / 60, durationMinutes % 60, 0), 4,
            false, std::move(descriptors)};
}

// Flags come out in record order, so one comparison checks both which records changed and where
// they stand.
std::vector<bool> changedFlags(const std::vector<EventRecord>& records)
{
    std::vector<bool> flags;
    for (const EventRecord& r : records)
        flags.push_back(r.isChanged());
    return flags;
}

TEST(EventTableStore, PresentFollowingEventsKeepNamesAndTellChanges)
{
    EventTableStore store;
    auto first = eitTable(0x4E, kNetwork, kStream, kService,
                          {event(17, 10, 0, 30, test::shortEventDescriptor("fra", "Le journal", ""))});
    auto second = eitTable(0x4E, kNetwork, kStream, kService,
                           {event(17, 10, 0, 25, test::shortEventDescriptor("fra", "Le journal", "")), event(18, 10, 25, 60)},
                           1);
    // The order matters: event 17 counts as changed only against a record stored before it, so the
    // shorter duration has to arrive second.
    store.addEit(first.get());
    store.addEit(second.get());

    std::vector<EventRecord> events = store.getPresentFollowing(kNetwork, kStream, kService);
    // A repeated event_id does not replace the earlier record: one event from the first table and
    // two from the second make three.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(changedFlags(events), (std::vector<bool>{false, true, false}));  // 1800 s, then 1500 s
    ASSERT_NE(events[0].getName(), nullptr);
    EXPECT_STREQ(events[0].getName()->getText(), "Le journal");
    EXPECT_EQ(events[2].getName(), nullptr);  // no short_event_descriptor
    EXPECT_EQ(events[1].getVersionNumber(), 1);
    EXPECT_EQ(events[1].getDuration(), 1500u);
    // Start times differ in seconds: 10:00 to 10:25 is 1500, which is also the new duration of
    // event 17.
    EXPECT_EQ(events[2].getStart() - events[1].getStart(), 25 * 60);
    EXPECT_TRUE(events[0].isPresent());
    EXPECT_FALSE(events[0].isFollowing());
    EXPECT_TRUE(store.getSchedule(kNetwork, kStream, kService).empty());
    EXPECT_EQ(store.countScheduleEvents(kNetwork, kStream, kService), 0u);
}

TEST(EventTableStore, ScheduleCountsRepeatsOverlapsAndGaps)
{
    EventTableStore store;
    // The events run 10:00-11:00, 10:30-11:30, 12:00-13:00 and 13:00-14:00. The last starts
    // exactly when the one before ends, which counts neither as an overlap nor as a gap.
    auto schedule = eitTable(0x50, kNetwork, kStream, kService,
                             {event(5, 10, 0, 60, test::shortEventDescriptor("fra", "A", "")), event(5, 10, 30, 60),
                              event(5, 12, 0, 60), event(6, 13, 0, 60)});
    store.addEit(schedule.get());
    EventIdCounter counter;
    counter.countTable(*schedule);
    // The counter gives the other occurrences of an id, so three events with id 5 give 2 and a
    // single one gives 0. The store's total below counts the events concerned instead, hence 3.
    EXPECT_EQ(counter.repeatsOf(5), 2);  // each of the three
    EXPECT_EQ(counter.repeatsOf(6), 0);
    EXPECT_EQ(store.countScheduleEvents(kNetwork, kStream, kService), 4u);
    EXPECT_EQ(store.countRepeatedEventIds(kNetwork, kStream, kService), 3u);  // event 5, three times
    EXPECT_EQ(store.countOverlaps(kNetwork, kStream, kService), 1u);          // 10:30 before 11:00
    EXPECT_EQ(store.countGaps(kNetwork, kStream, kService), 1u);              // 12:00 after 11:30
    std::vector<EventRecord> events = store.getSchedule(kNetwork, kStream, kService);
    ASSERT_EQ(events.size(), 4u);
    // The first event does carry a short_event_descriptor, so the missing name comes from the
    // schedule and not from the input.
    EXPECT_EQ(events[0].getName(), nullptr);  // schedule events keep no name
    EXPECT_FALSE(events[0].isPresent());
    EXPECT_FALSE(events[0].isFollowing());

    // Repeats are counted within one table: the same event_id in the next table is not a repeat.
    auto next = eitTable(0x50, kNetwork, kStream, kService, {event(6, 14, 0, 60)});
    // Event 6 is now stored twice, once from each table; counting across tables would raise the
    // total from 3 to 5.
    store.addEit(next.get());
    EXPECT_EQ(store.countRepeatedEventIds(kNetwork, kStream, kService), 3u);
    // Other services count nothing.
    EXPECT_EQ(store.countOverlaps(kNetwork, kStream, kService + 1), 0u);
    EXPECT_EQ(store.countGaps(kNetwork, kStream, kService + 1), 0u);
}

TEST(EventTableStore, KeyIgnoresTheOriginalNetworkAndEveryServiceIsCapped)
{
    EventTableStore store;
    auto one = eitTable(0x4E, 1, kStream, kService, {event(1, 10, 0, 60)});
    auto other = eitTable(0x4F, 2, kStream, kService, {event(2, 11, 0, 60)});
    store.addEit(one.get());
    store.addEit(other.get());
    // Network 3 appears in neither table, yet both events are found, because transport stream and
    // service alone select the entry.
    EXPECT_EQ(store.getPresentFollowing(3, kStream, kService).size(), 2u);
    EXPECT_EQ(store.countServices(), 1u);

    // 1024 events delivered (four tables of 256): the first 1023 are kept.
    EventTableStore capped;
    for (int table = 0; table < 4; ++table) {
        std::vector<test::EitEvent> events;
        // Ids run on across the tables, so an id equals its position in delivery order: table 3
        // with i = 254 gives 1022, the last one kept, and 1023 is dropped.
        for (int i = 0; i < 256; ++i)
            events.push_back(event(static_cast<uint16_t>(table * 256 + i), 10, 0, 1));
        auto eit = eitTable(0x4E, kNetwork, kStream, kService, events, static_cast<uint8_t>(table));
        capped.addEit(eit.get());
    }
    std::vector<EventRecord> kept = capped.getPresentFollowing(kNetwork, kStream, kService);
    ASSERT_EQ(kept.size(), EventTableStore::kMaxEventsPerService);
    EXPECT_EQ(kept.back().getEventId(), 1022);

    capped.clear();
    EXPECT_EQ(capped.countServices(), 0u);
    EXPECT_TRUE(capped.getPresentFollowing(kNetwork, kStream, kService).empty());
    // No expectation follows: a null table only has to be accepted without a crash.
    capped.addEit(nullptr);
}

TEST(EventTableStore, EventLinkagesAndContentManagement)
{
    // These bytes follow the linkage's ids and type 0x0D; the second linkage, of type 0x01, has
    // none, so its target event id reads as 0.
    Bytes eventLinkage;
    test::put16(eventLinkage, 0x0777);  // target_event_id
    test::put8(eventLinkage, 0x40);     // target_listed 0, event_simulcast 1
    EventTableStore store;
    auto eit = eitTable(0x4E, kNetwork, kStream, kService,
                        {event(1, 10, 0, 60,
                               concat({linkage(kStream, kNetwork, 0x102, 0x0D, eventLinkage), linkage(5, 6, 7, 0x01),
                                       ftaContentManagement(false, 1), ftaContentManagement(false, 0)})),
                         event(2, 11, 0, 60)});
    store.addEit(eit.get());
    std::vector<EventRecord> events = store.getPresentFollowing(kNetwork, kStream, kService);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].getContentManagementState(), 3u);  // the first descriptor decides
    ModelIterator<const LinkageInfo> linkages = events[0].linkages();
    // The count is taken before the first next(), so it covers both linkages; once they are used
    // up, next() returns null.
    ASSERT_EQ(linkages.count(), 2u);
    const LinkageInfo* first = linkages.next();
    EXPECT_EQ(first->getLinkageType(), 0x0D);
    EXPECT_EQ(first->getServiceId(), 0x102);
    EXPECT_EQ(first->getTargetEventId(), 0x0777);
    EXPECT_FALSE(first->isTargetListed());
    EXPECT_TRUE(first->isEventSimulcast());
    const LinkageInfo* second = linkages.next();
    EXPECT_EQ(second->getTargetEventId(), 0);
    EXPECT_EQ(second->getOriginalNetworkId(), 6);
    EXPECT_EQ(linkages.next(), nullptr);
    // The second event has no descriptors: its linkage list is empty and its content management
    // state is 0, with nothing carried over from the first event.
    EXPECT_FALSE(events[1].linkages().hasNext());
    EXPECT_EQ(events[1].getContentManagementState(), 0u);
}

}  // namespace
}  // namespace orv
