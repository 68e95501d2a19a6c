/*
 * Checks how services that share a channel or an identity are counted over one gathering round.
 * Compact Service values become a ServiceEntryList, which goes to the collector between begin()
 * and finish(), and the counts are then read back from the same entries. The lists therefore stay
 * alive until finish() has run and the helpers have read them. A round may take several lists, and
 * begin() starts another round on the same collector.
 */
#include "engine/model/services/ServiceCollector.h"

#include <gtest/gtest.h>

#include <vector>

namespace orv {
namespace {

struct Service {
    uint16_t serviceId;
    uint16_t channel = 0;  // 0: none
    uint16_t originalNetworkId = 0x20FA;
    uint32_t kind = 1;
};

ServiceEntryList entries(const std::vector<Service>& services)
{
    ServiceEntryList list;
    for (const Service& s : services) {
        auto entry = std::make_unique<ServiceEntry>();
        entry->setServiceId(s.serviceId);
        entry->setOriginalNetworkId(s.originalNetworkId);
        entry->setNetworkKind(s.kind);
        // Channel 0 leaves the setter uncalled, so the entry stays as it is when no channel is
        // known.
        if (s.channel != 0)
            entry->setLogicalChannel(s.channel);
        list.push_back(std::move(entry));
    }
    return list;
}

std::vector<int> conflicts(const ServiceEntryList& list)
{
    std::vector<int> counts;
    for (const auto& e : list)
        counts.push_back(e->getLcnConflictCount());
    return counts;
}

std::vector<int> duplicates(const ServiceEntryList& list)
{
    std::vector<int> counts;
    for (const auto& e : list)
        counts.push_back(e->getDuplicateCount());
    return counts;
}

TEST(ServiceCollector, LcnConflictsCountOtherDistinctServiceIdsOnTheChannel)
{
    struct Case {
        const char* name;
        std::vector<Service> services;
        std::vector<int> expected;
    };
    std::vector<Service> tenOnOne;
    for (uint16_t id = 1; id <= 10; ++id)
        tenOnOne.push_back({id, 9, id});  // distinct networks too: no duplicates
    // The expected conflict count is the number of distinct service_ids on the channel less one:
    // 100, 101 and 100 again give 2 - 1 = 1. Of ten ids only eight count, so all ten entries read
    // 8 - 1 = 7.
    const std::vector<Case> cases = {
        {"two distinct service_ids of three", {{100, 5}, {101, 5}, {100, 5, 0x1000}}, {1, 1, 1}},
        {"ten distinct: eight recorded", tenOnOne, std::vector<int>(10, 7)},
        {"channel 0 never conflicts", {{100}, {101}}, {0, 0}},
        {"other channels", {{100, 1}, {101, 2}}, {0, 0}},
    };
    for (const Case& c : cases) {
        ServiceEntryList list = entries(c.services);
        ServiceCollector collector;
        collector.begin();
        collector.addServices(list);
        collector.finish();
        EXPECT_EQ(conflicts(list), c.expected) << c.name;
        EXPECT_EQ(collector.countGathered(), 0u) << c.name;
    }
}

TEST(ServiceCollector, DuplicatesAreCountedOverKindsOneAndThreeAcrossTransportStreams)
{
    // Two transport streams of one network: 100 twice of kind 1, and once of kind 2.
    ServiceEntryList first = entries({{100}, {200, 0, 0x20FA, 3}});
    // Service 100 has two entries of kind 1, so each reads 2 - 1 = 1, and the kind 2 entry does
    // not raise that to 2. The two entries of 200 differ in their original network and stay at 0.
    ServiceEntryList second = entries({{100}, {100, 0, 0x20FA, 2}, {200, 0, 0x1000, 3}});
    ServiceCollector collector;
    collector.begin();
    collector.addServices(first);
    collector.addServices(second);
    collector.finish();
    EXPECT_EQ(duplicates(first), (std::vector<int>{1, 0}));
    EXPECT_EQ(duplicates(second), (std::vector<int>{1, 1, 0}));  // kind 2 receives the count

    // One vector added twice: every service is its own duplicate, and one service_id per
    // channel is no conflict.
    ServiceEntryList twice = entries({{300, 4}, {301, 6}});
    collector.begin();
    collector.addServices(twice);
    collector.addServices(twice);
    collector.finish();
    EXPECT_EQ(duplicates(twice), (std::vector<int>{1, 1}));
    EXPECT_EQ(conflicts(twice), (std::vector<int>{0, 0}));
}

}  // namespace
}  // namespace orv
