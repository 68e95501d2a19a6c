// CRID records, sets, default authorities and the collection of CRIDs from EIT events.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/model/crids/CridCollector.h"
#include "engine/model/crids/CridSet.h"
#include "engine/model/crids/DefaultAuthorityTable.h"
#include "engine/si/text/DvbTextDecoder.h"
#include "model/ModelFixtures.h"

namespace orv {
namespace {

using test::Bytes;

std::span<const uint8_t> bytesOf(std::string_view text)
{
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// One CRID entry carried in the descriptor (crid_location 0).
struct Crid {
    uint8_t type;
    std::string text;
};
// content_identifier_descriptor (0x76) with carried CRIDs.
Bytes contentIdentifier(const std::vector<Crid>& crids)
{
    Bytes body;
    for (const Crid& c : crids) {
        test::put8(body, uint32_t(c.type) << 2);  // crid_type, crid_location 0
        test::put8(body, uint32_t(c.text.size()));
        body.insert(body.end(), c.text.begin(), c.text.end());
    }
    return test::descriptor(0x76, body);
}
Bytes defaultAuthority(std::string_view text) { return test::descriptor(0x73, bytesOf(text)); }

// An event carrying the CRIDs, named when name is not empty.
test::EitEvent event(uint16_t eventId, const std::vector<Crid>& crids, std::string_view name = "News")
{
    Bytes descriptors = contentIdentifier(crids);
    if (!name.empty())
        descriptors = test::concat({test::shortEventDescriptor("eng", name, ""), descriptors});
    return {eventId, test::utcTime(2024, 1, 1, 10, 0, 0), test::bcdDuration(0, 30, 0), 4, false, descriptors};
}

// The EIT present/following actual of a service (onid 1, tsid 2).
std::unique_ptr<EitTable> eitOf(uint16_t serviceId, const std::vector<test::EitEvent>& events, uint8_t tableId = 0x4E)
{
    return model::eitTable(tableId, 1, 2, serviceId, events);
}

std::string textOf(const CridGroup& group)
{
    const std::span<const uint8_t> bytes = group.getCridBytes();
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Each group as "crid: sid/event_id sid/event_id ...".
std::vector<std::string> describe(const CridGroupList* groups)
{
    std::vector<std::string> lines;
    if (groups == nullptr)
        return lines;
    for (const auto& group : *groups) {
        std::string line = textOf(*group) + ":";
        for (CridOccurrenceIterator it = group->occurrences(); it.hasNext();) {
            const CridOccurrence* o = it.next();
            line += " " + std::to_string(o->getServiceId()) + "/" + std::to_string(o->getEventId());
        }
        lines.push_back(line);
    }
    return lines;
}

std::unique_ptr<CridRecord> record(std::string_view crid, uint16_t eventId, uint16_t serviceId = 1,
                                   uint8_t location = 0, uint8_t type = 1)
{
    return std::make_unique<CridRecord>(CridRecord::Identity{1, 2, serviceId, eventId}, type, location, bytesOf(crid),
                                        nullptr);
}

TEST(CridSet, KeepsEachDistinctOccurrenceOnceUnderItsCrid)
{
    DefaultAuthorityTable authorities;
    CridSet set(&authorities);
    EXPECT_EQ(set.add(record("/a", 1)), 0);
    EXPECT_EQ(set.add(record("/a", 1, 1, 2)), 0);  // differs only in crid_location: a duplicate
    EXPECT_EQ(set.add(record("/a", 2)), 0);        // another event: a second record
    EXPECT_EQ(set.add(record("/a", 1, 9)), 0);     // same event_id in another service
    EXPECT_EQ(set.add(record("", 3)), -1);         // no CRID bytes: refused
    EXPECT_EQ(set.add(nullptr), -1);
    EXPECT_EQ(set.add(record(std::string_view("ab\0cd", 5), 4)), 0);
    EXPECT_EQ(set.add(record("ab", 5)), 0);
    auto groups = set.buildGroups();
    EXPECT_EQ(describe(groups.get()), (std::vector<std::string>{"/a: 1/1 1/2 9/1", "ab: 1/5",
                                                                std::string("ab\0cd: 1/4", 10)}));
    // The C text of a CRID ends at its first 0x00; its bytes do not.
    EXPECT_STREQ((*groups)[2]->getCrid(), "ab");
    groups.reset();  // before the set is cleared: the groups borrow its records
    set.clear();
    EXPECT_TRUE(set.buildGroups()->empty());
}

TEST(CridSet, BucketAndGroupListLimits)
{
    CridSet set(nullptr);
    for (uint16_t eventId = 0; eventId < 1100; ++eventId)
        set.add(record("/busy", eventId));
    // 13,000 distinct CRIDs, added from the highest down.
    for (int n = 12999; n >= 0; --n) {
        char crid[16];
        std::snprintf(crid, sizeof crid, "/c%05d", n);
        set.add(record(crid, 1));
    }
    auto groups = set.buildGroups();
    ASSERT_EQ(groups->size(), CridSet::kMaxGroups);
    EXPECT_EQ(CridSet::kMaxGroups, 12227u);
    // The lowest CRIDs in byte order: /busy first, then /c00000 up to /c12225.
    EXPECT_EQ(textOf(*groups->front()), "/busy");
    EXPECT_EQ(groups->front()->countOccurrences(), 1023u);
    EXPECT_EQ(textOf(*(*groups)[1]), "/c00000");
    EXPECT_EQ(textOf(*groups->back()), "/c12225");
}

TEST(DefaultAuthorityTable, ServiceOverTransportStreamOverNetwork)
{
    DefaultAuthorityTable table;
    EXPECT_EQ(table.lookup(1, 2, 3), "");
    table.setNetworkAuthority(1, bytesOf("net1.example"));
    table.setNetworkAuthority(2, bytesOf("net2.example"));  // the last network authority counts
    table.setTransportStreamAuthority(1, 2, bytesOf("ts.example"));
    table.setServiceAuthority(1, 2, 3, bytesOf("abcdef"));
    table.setServiceAuthority(1, 2, 3, bytesOf("abc"));  // replaces the longer text whole
    table.setServiceAuthority(1, 2, 4, bytesOf(std::string(300, 'x')));
    struct Case {
        uint16_t onid, tsid, sid;
        std::string expected;
    };
    const Case cases[] = {
        {1, 2, 3, "abc"},
        {1, 2, 4, std::string(255, 'x')},  // cut to 255 bytes
        {1, 2, 5, "ts.example"},
        {1, 7, 3, "net2.example"},
        {9, 9, 9, "net2.example"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(table.lookup(c.onid, c.tsid, c.sid), c.expected) << c.onid << "/" << c.tsid << "/" << c.sid;
    table.clear();
    EXPECT_EQ(table.lookup(1, 2, 3), "");
}

TEST(CridCollector, CridTypesGoToTheirSets)
{
    struct Case {
        uint8_t cridType;
        int set;
    };
    const Case cases[] = {{0x01, 0}, {0x31, 0}, {0x02, 1}, {0x32, 1}, {0x03, 2}, {0x33, 2},
                          {0x00, -1}, {0x04, -1}, {0x30, -1}, {0x34, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(cridSetIndex(c.cridType), c.set) << int(c.cridType);

    auto collector = newCridCollector();
    auto eit = eitOf(10, {event(1, {{0x31, "/p"}, {0x32, "/s"}, {0x03, "/r"}, {0x04, "/x"}, {0x02, "/s2"}})});
    collector->collectEventCrids(eit.get());
    EXPECT_EQ(describe(collector->getCridGroups(0).get()), (std::vector<std::string>{"/p: 10/1"}));
    EXPECT_EQ(describe(collector->getCridGroups(1).get()), (std::vector<std::string>{"/s: 10/1", "/s2: 10/1"}));
    EXPECT_EQ(describe(collector->getCridGroups(2).get()), (std::vector<std::string>{"/r: 10/1"}));
    EXPECT_EQ(collector->getCridGroups(3), nullptr);
    EXPECT_EQ(collector->getCridGroups(-1), nullptr);
}

TEST(CridCollector, GroupsOccurrencesAcrossEventsServicesAndTables)
{
    auto collector = newCridCollector();
    // Present/following and schedule carry the same event of service 10: kept once.
    auto pf = eitOf(10, {event(1, {{1, "/b"}}), event(2, {{1, "/shared"}})});
    auto schedule = eitOf(10, {event(1, {{1, "/b"}}), event(3, {{1, "/shared"}}), event(4, {{1, "/B"}})}, 0x50);
    // Another service: the same CRID and event_id make another occurrence.
    auto other = eitOf(11, {event(1, {{1, "/b"}, {1, "/a"}}), event(5, {{1, "/shared"}}, "")});
    for (const auto* eit : {pf.get(), schedule.get(), other.get(), pf.get()})
        collector->collectEventCrids(eit);
    auto groups = collector->getCridGroups(0);
    EXPECT_EQ(describe(groups.get()), (std::vector<std::string>{
                                          "/B: 10/4",
                                          "/a: 11/1",
                                          "/b: 10/1 11/1",
                                          "/shared: 10/2 10/3 11/5",
                                      }));

    // Each occurrence has its event's name, decoded when asked; an event without one has none.
    std::vector<std::string> names;
    for (CridOccurrenceIterator it = groups->back()->occurrences(); it.hasNext();) {
        DvbString* name = it.next()->getEventName();
        names.push_back(name != nullptr ? name->getText() : "-");
    }
    EXPECT_EQ(names, (std::vector<std::string>{"News", "News", "-"}));

    // Nothing of one input reaches the next.
    groups.reset();
    collector->reset();
    EXPECT_TRUE(collector->getCridGroups(0)->empty());
}

TEST(CridCollector, CridsThatRunPastTheirDescriptorAreCut)
{
    auto collector = newCridCollector();
    // crid_length says 40; the descriptor ends 3 bytes into the CRID.
    const Bytes descriptor = {0x76, 0x05, 0x04, 40, '/', 'x', 'y'};
    auto eit = eitOf(10, {{1, test::utcTime(2024, 1, 1, 10, 0, 0), test::bcdDuration(0, 30, 0), 4, false, descriptor}});
    collector->collectEventCrids(eit.get());
    EXPECT_EQ(describe(collector->getCridGroups(0).get()), (std::vector<std::string>{"/xy: 10/1"}));
}

TEST(CridCollector, AuthoritiesOfServiceTransportStreamAndNetwork)
{
    auto collector = newCridCollector();
    test::SdtService withAuthority{10};
    withAuthority.descriptors = defaultAuthority("service.example");
    auto sdt = model::sdtTable(true, 2, 1, {withAuthority, test::SdtService{11}});
    // Network 5's own authority, and one for transport stream 3 of network 1.
    auto nit = model::nitTable(true, 5, defaultAuthority("network.example"),
                               {{3, 1, defaultAuthority("stream.example")}, {2, 1, {}}});
    collector->collectSdtAuthorities(sdt.get());
    collector->collectNitAuthorities(nit.get());
    auto onService10 = eitOf(10, {event(1, {{1, "/rel"}, {1, "crid://own.example/x"}})});
    auto onService11 = eitOf(11, {event(2, {{1, "/rel"}})});
    auto onStream3 = model::eitTable(0x4E, 1, 3, 12, {event(3, {{1, "/rel"}})});
    for (const auto* eit : {onService10.get(), onService11.get(), onStream3.get()})
        collector->collectEventCrids(eit);

    auto groups = collector->getCridGroups(0);
    ASSERT_EQ(groups->size(), 2u);
    std::vector<std::string> authorities;
    for (const auto& group : *groups)
        for (CridOccurrenceIterator it = group->occurrences(); it.hasNext();) {
            const CridOccurrence* o = it.next();
            authorities.push_back(textOf(*group) + " " + std::string(o->getAuthority()) +
                                  (o->hasAuthority() ? " +" : " -"));
        }
    EXPECT_EQ(authorities, (std::vector<std::string>{
                               "/rel service.example +",
                               "/rel network.example +",
                               "/rel stream.example +",
                               "crid://own.example/x  +",  // names its own: no default authority given
                           }));

    // Without any default authority a relative CRID has none.
    groups.reset();
    collector->reset();
    collector->collectEventCrids(onService11.get());
    groups = collector->getCridGroups(0);
    CridOccurrenceIterator it = groups->front()->occurrences();
    const CridOccurrence* occurrence = it.next();
    EXPECT_FALSE(occurrence->hasAuthority());
    EXPECT_EQ(occurrence->getAuthority(), "");
}

}  // namespace
}  // namespace orv
