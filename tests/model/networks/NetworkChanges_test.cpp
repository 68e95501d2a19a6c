/*
 * Checks the list of announced network changes that is built from a NIT. Small helpers write the
 * change and message descriptors byte by byte, nitTable wraps them into a table with an arrival
 * time, and NetworkChangeListBuilder turns that table into entries. The first test covers the
 * start text and its distance from the arrival time, the second the order of the entries and the
 * link from a change to its message.
 */
#include "engine/model/networks/NetworkChanges.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/ModelFixtures.h"

namespace orv {
namespace {

using namespace model;
using test::Bytes;
using test::concat;

struct Change {
    uint8_t id;
    uint64_t start;  // test::utcTime
    // Stays 0 where a case names no message; none of the messages built here has id 0.
    uint8_t messageId = 0;
};

// network_change_notify_descriptor: cells of changes.
Bytes networkChangeNotify(const std::vector<std::pair<uint16_t, std::vector<Change>>>& cells)
{
    Bytes body;
    for (const auto& [cellId, changes] : cells) {
        test::put16(body, cellId);
        // A change takes 12 bytes: 1 id, 1 version, 5 start, 3 duration, 1 flags, 1 message id.
        // The length field is one byte, so a cell can hold at most 21 changes (252 bytes).
        test::put8(body, static_cast<uint32_t>(changes.size() * 12));  // loop_length
        for (const Change& c : changes) {
            test::put8(body, c.id);                        // network_change_id
            test::put8(body, 1);                           // network_change_version
            // The start time has 40 bits, 16 of MJD and 24 of BCD time, so the top byte goes out
            // first and the lower 32 bits follow.
            test::put8(body, uint32_t(c.start >> 32));     // start_time_of_change
            test::put32(body, uint32_t(c.start));
            test::put24(body, test::bcdDuration(0, 10, 0));  // change_duration
            test::put8(body, 0x23);                        // receiver_category 1, no invariant ts, change_type 3
            test::put8(body, c.messageId);
        }
    }
    return extension(0x07, body);
}

Bytes message(uint8_t messageId)
{
    Bytes body{messageId, 'e', 'n', 'g', 'H', 'i'};
    return extension(0x08, body);
}

// Seconds since 2000-01-01 of a UTC_time built by the section builder.
uint32_t secondsSince2000(uint64_t utc)
{
    auto bcd = [](uint32_t byte) { return (byte >> 4) * 10 + (byte & 0x0F); };
    // Example: 2019-01-22 12:00:00 has MJD 58505, which gives 6961 * 86400 + 12 * 3600 =
    // 601473600. The subtraction is unsigned, so the date must not lie before 2000-01-01 (MJD
    // 51544).
    const uint32_t mjd = static_cast<uint32_t>(utc >> 24);
    return (mjd - 51544) * 86400 + bcd((utc >> 16) & 0xFF) * 3600 + bcd((utc >> 8) & 0xFF) * 60 + bcd(utc & 0xFF);
}

TEST(NetworkChanges, StartAndRelativeTexts)
{
    const uint64_t arrival = test::utcTime(2019, 1, 22, 12, 0, 0);
    struct Case {
        uint64_t start;
        const char* startText;
        const char* relative;
    };
    // Starts within the day read in hours and minutes, those two days off in days and hours.
    // Smaller units are dropped, so 2 days and 59 seconds read "2 days, 00 hrs". A start equal to
    // the arrival counts as past.
    const std::vector<Case> cases = {
        {test::utcTime(2019, 1, 22, 13, 30, 0), "2019/01/22 13:30:00", "(1 hrs, 30 m in future)"},
        {test::utcTime(2019, 1, 20, 7, 0, 0), "2019/01/20 07:00:00", "(2 days, 05 hrs in past)"},
        {arrival, "2019/01/22 12:00:00", "(0 hrs, 00 m in past)"},
        {test::utcTime(2019, 1, 24, 12, 0, 59), "2019/01/24 12:00:59", "(2 days, 00 hrs in future)"},
    };
    for (const Case& c : cases) {
        auto nit = nitTable(test::nit(true, 0x3001, networkChangeNotify({{1, {{5, c.start}}}}), {}),
                            secondsSince2000(arrival));
        std::vector<NetworkChangeEntry> changes = NetworkChangeListBuilder().build(nit.get());
        ASSERT_EQ(changes.size(), 1u);
        EXPECT_STREQ(changes[0].getStartText(), c.startText);
        EXPECT_STREQ(changes[0].getRelativeText(), c.relative) << c.startText;
    }
    // No stream time when the NIT was built: no relative text.
    auto early = nitTable(test::nit(true, 0x3001, networkChangeNotify({{1, {{5, arrival}}}}), {}), 0);
    // The start text must still be there, since it needs no arrival time.
    std::vector<NetworkChangeEntry> changes = NetworkChangeListBuilder().build(early.get());
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_STREQ(changes[0].getRelativeText(), "");
    EXPECT_STREQ(changes[0].getStartText(), "2019/01/22 12:00:00");
}

TEST(NetworkChanges, CellsInOrderAndMessagesOfTheSameNit)
{
    const uint64_t start = test::utcTime(2019, 1, 22, 13, 0, 0);
    auto nit = nitTable(test::nit(true, 0x3001,
                                  concat({message(3),
                                          networkChangeNotify({{10, {{1, start, 3}, {2, start, 4}, {3, start}}},
                                                               {11, {{4, start}, {5, start}, {6, start, 3}}}})}),
                                  {}));
    auto other = nitTable(test::nit(false, 0x3002, message(4), {}));
    std::vector<NetworkChangeEntry> changes = NetworkChangeListBuilder().build(nit.get());
    ASSERT_EQ(changes.size(), 6u);
    std::vector<int> ids;
    // One number per change, cell id * 10 + change id, shows cell and order together: change 4 of
    // cell 11 gives 114. This stays unambiguous while change ids are below 10.
    for (const NetworkChangeEntry& c : changes)
        ids.push_back(c.getCellId() * 10 + c.getNetworkChangeId());
    EXPECT_EQ(ids, (std::vector<int>{101, 102, 103, 114, 115, 116}));
    EXPECT_TRUE(changes[0].hasMessage());
    EXPECT_FALSE(changes[1].hasMessage());  // message 4 is in another NIT
    EXPECT_TRUE(changes[5].hasMessage());
    EXPECT_EQ(changes[0].getReceiverCategory(), 1);
    EXPECT_EQ(changes[0].getChangeType(), 3);
    EXPECT_EQ(changes[0].getNetworkChangeVersion(), 1);
    // The entry keeps the id from the descriptor even though no message was found for it.
    EXPECT_EQ(changes[1].getMessageId(), 4);
    // This NIT holds a message but no change descriptor, and a message alone makes no entry.
    EXPECT_TRUE(NetworkChangeListBuilder().build(other.get()).empty());
    EXPECT_TRUE(NetworkChangeListBuilder().build(nullptr).empty());
}

}  // namespace
}  // namespace orv
