/*
 * Checks two counts that compare the PIDs seen in packets with the PIDs announced in a usage map:
 * those seen but not announced, and those announced but not seen.
 */
#include "engine/model/PidUsageCounts.h"

#include <gtest/gtest.h>

#include <array>

#include "engine/core/demux/PidStatistics.h"

namespace orv {
namespace {

void feed(PidStatistics& statistics, uint16_t pid)
{
    std::array<uint8_t, 188> packet{};
    packet[0] = 0x47;
    packet[1] = static_cast<uint8_t>(pid >> 8);
    packet[2] = static_cast<uint8_t>(pid);
    // Payload only, with no adaptation field; the continuity counter stays 0 in every packet.
    packet[3] = 0x10;
    statistics.countPacket(pid, packet.data(), 188);
}

void announce(PidUsageMap& usage, uint16_t pid, const char* label)
{
    auto record = std::make_unique<PidUsageRecord>();
    record->pid = pid;
    record->setLabel(label);
    usage.add(std::move(record));
}

TEST(PidUsageCounts, UnreferencedPidsLeaveOutTheReservedAndSiPids)
{
    PidStatistics statistics;
    // Seven PIDs carry data: four are left out as reserved or SI, and 0x0100 is announced below.
    for (uint16_t pid : {0x0000, 0x0011, 0x001D, 0x1FFF, 0x0017, 0x0100, 0x0200})
        feed(statistics, pid);
    PidUsageMap usage;
    announce(usage, 0x0100, "PMT");
    EXPECT_EQ(countUnreferencedPids(&usage, &statistics), 2);  // 0x0017 and 0x0200
    // With either input missing the count is 0, not an error.
    EXPECT_EQ(countUnreferencedPids(nullptr, &statistics), 0);
    EXPECT_EQ(countUnreferencedPids(&usage, nullptr), 0);
}

TEST(PidUsageCounts, PidsWithoutData)
{
    PidStatistics statistics;
    feed(statistics, 0x0100);
    PidUsageMap usage;
    announce(usage, 0x0100, "video");
    announce(usage, 0x0101, "audio");  // announced, never carried a packet
    EXPECT_EQ(countPidsWithoutData(&usage, &statistics), 1);
    EXPECT_EQ(countPidsWithoutData(&usage, nullptr), 0);
    // A large multiplex: every record counts, past any fixed number.
    for (uint16_t pid = 0x0200; pid < 0x0200 + 2000; ++pid)
        announce(usage, pid, "stream");
    // The 2000 new records plus 0x0101; 0x0100 has data.
    EXPECT_EQ(countPidsWithoutData(&usage, &statistics), 2001);
}

}  // namespace
}  // namespace orv
