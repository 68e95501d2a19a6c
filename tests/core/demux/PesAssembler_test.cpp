#include "DemuxTestKit.h"
#include "engine/core/demux/PesAssembler.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

using namespace test;

constexpr uint16_t kPid = 0x0300;

TEST(PesAssembler, BoundedPacketsReachRingAndRawSink)
{
    for (size_t total : {9u, 184u, 185u, 1000u, 65541u}) {
        DemuxHarness h;
        h.openPes(kPid);
        RecordingRawSink sink;
        h.channel->setRawSink(&sink);
        const Bytes pes = pesOfLength(0xE0, total);
        TsBuilder ts;
        ts.pes(kPid, pes);
        h.route(ts);
        const auto read = h.readPes();
        ASSERT_EQ(read.size(), 1u) << total;
        EXPECT_EQ(read[0].bytes, pes) << total;
        EXPECT_EQ(read[0].pid, kPid);
        ASSERT_EQ(sink.packets.size(), 1u) << total;
        EXPECT_EQ(sink.packets[0], pes);
        EXPECT_TRUE(h.monitor.partialPes.empty());
    }
}

TEST(PesAssembler, UnboundedPacketReachesOnlyTheRawSinkWholeAtTheNextStart)
{
    DemuxHarness h;
    h.openPes(kPid);
    RecordingRawSink sink;
    h.channel->setRawSink(&sink);
    const Bytes big = pesOfLength(0xE0, 100000, true);
    const Bytes next = pesOfLength(0xE0, 300);
    TsBuilder ts;
    ts.pes(kPid, big).pes(kPid, next);
    h.route(ts);
    ASSERT_EQ(sink.packets.size(), 2u);
    EXPECT_EQ(sink.packets[0], big);
    EXPECT_EQ(sink.packets[1], next);
    const auto read = h.readPes();
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].bytes, next);
    EXPECT_TRUE(h.monitor.partialPes.empty());  // an unbounded packet is not a cut one
}

TEST(PesAssembler, UnboundedPacketTooLongToHoldArrivesInPiecesUncut)
{
    DemuxHarness h;
    h.openPes(kPid);
    RecordingRawSink sink;
    h.channel->setRawSink(&sink);
    auto* assembler = dynamic_cast<PesAssembler*>(h.channel->handler());
    ASSERT_NE(assembler, nullptr);
    assembler->setUnboundedHold(70000);
    const Bytes huge = pesOfLength(0xE0, 3 * 70000 + 5000, true);
    TsBuilder ts;
    ts.pes(kPid, huge).pes(kPid, pesOfLength(0xE0, 50));
    h.route(ts);
    ASSERT_EQ(sink.pieces.size(), 1u);
    EXPECT_EQ(sink.piecesCompleted, 1);
    EXPECT_TRUE(sink.pieces[0] == huge);
}

TEST(PesAssembler, CutPacketIsCountedAndDuplicatePacketIgnored)
{
    DemuxHarness h;
    h.openPes(kPid);
    const Bytes first = pesOfLength(0xE0, 1000);
    const Bytes second = pesOfLength(0xC0, 500);
    TsBuilder ts;
    ts.pes(kPid, truncated(first, 400));  // cut after 3 packets
    ts.pes(kPid, second);
    // Repeat the second packet of `second` once: a legal duplicate.
    std::vector<Packet> packets = ts.packets();
    packets.insert(packets.begin() + 5, packets[4]);
    for (const auto& p : packets)
        h.demux.router().route(p.data(), 188);
    const auto read = h.readPes();
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].bytes, second);
    EXPECT_EQ(h.monitor.partialPes, std::vector<uint16_t>{kPid});
}

TEST(PesAssembler, PcrStampFromThePcrPidOrAnyPidAndDelaySinceThePreviousStart)
{
    struct Case {
        uint16_t pcrPid;
        uint64_t expected27;
    } cases[] = {{0x0100, 2700000000ull + 150}, {0, 5400000000ull + 7}};
    for (const auto& c : cases) {
        DemuxHarness h;
        h.openPes(kPid);
        h.channel->setPcrPid(c.pcrPid);
        h.pcr.byteRate = 188 * 1000;  // one packet per millisecond
        TsBuilder ts;
        ts.pcrPacket(0x0100, 2700000000ull + 150);
        ts.pcrPacket(0x0200, 5400000000ull + 7);
        ts.pes(kPid, pesOfLength(0xE0, 300));  // 2 packets
        ts.nullPackets(8);
        ts.pes(kPid, pesOfLength(0xE0, 100));  // starts 10 packets after the first
        h.route(ts);
        const auto read = h.readPes();
        ASSERT_EQ(read.size(), 2u);
        const uint64_t base = pcrBase(c.expected27);
        EXPECT_EQ(read[1].pcrBaseHigh, uint32_t(base >> 1)) << c.pcrPid;
        EXPECT_EQ(read[1].pcrBaseLowBit, uint8_t(base & 1));
        EXPECT_EQ(read[1].pcrExtension, pcrExtension(c.expected27));
        EXPECT_EQ(read[1].delayMs, 10);
    }
}

} // namespace
} // namespace orv
