#include "DemuxTestKit.h"

#include "engine/core/demux/ContinuityChecker.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace orv {
namespace {

using namespace test;

constexpr uint16_t kPid = 0x0100;

// A 400-byte section on kPid in three packets with counters 3, 4, 5; index 3 is an
// adaptation-only packet of the same PID, index 4 packet 1 with its payload changed (counter 4).
std::vector<Packet> continuityPackets(Bytes& section)
{
    section = privateLongSection({.tableId = 0x90, .tableIdExtension = 1}, 400);
    TsBuilder ts;
    ts.skipContinuity(kPid, 3).section(kPid, section);
    std::vector<Packet> p = ts.packets();
    PacketFields af;
    af.pid = kPid;
    af.hasPayload = false;
    af.continuityCounter = 9;
    p.push_back(makePacket(af));
    Packet changed = p[1];
    changed[100] ^= 0x55;
    p.push_back(changed);
    return p;
}

struct ContinuityCase {
    const char* name;
    std::vector<int> order;  // indexes into continuityPackets
    uint32_t duplicates;
    uint32_t ccErrors;
    size_t sections;  // sections the assembler delivers
};

class ContinuityTable : public ::testing::TestWithParam<ContinuityCase> {};

TEST_P(ContinuityTable, CountsAndSectionIntegrity)
{
    const ContinuityCase& c = GetParam();
    Bytes section;
    const auto packets = continuityPackets(section);
    DemuxHarness h;
    h.openSections(kPid);
    for (int i : c.order)
        h.demux.router().route(packets[size_t(i)].data(), 188);

    const PidStatsRecord r = h.stats.getPidRecord(kPid);
    EXPECT_EQ(r.getDuplicates(), c.duplicates);
    EXPECT_EQ(r.getCcErrors(), c.ccErrors);
    EXPECT_EQ(h.stats.getCcErrorsTotal(), c.ccErrors);
    EXPECT_EQ(h.stats.getDuplicatesTotal(), c.duplicates);
    const auto read = h.readSections();
    ASSERT_EQ(read.size(), c.sections);
    if (c.sections == 1) {
        EXPECT_EQ(read[0].bytes, section);
        EXPECT_EQ(read[0].crcOk, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Counters, ContinuityTable,
    ::testing::Values(ContinuityCase{"InOrder", {0, 1, 2}, 0, 0, 1},
                      ContinuityCase{"OneDuplicateKeepsTheSection", {0, 1, 1, 2}, 1, 0, 1},
                      ContinuityCase{"SecondRepeatIsABreak", {0, 1, 1, 1, 2}, 2, 1, 0},
                      ContinuityCase{"GapIsABreak", {0, 2}, 0, 1, 0},
                      ContinuityCase{"AdaptationOnlyPacketsLeaveContinuityAlone", {0, 3, 1, 3, 2}, 0, 0, 1},
                      // Lost packets that bring the counter round to the same value: no duplicate.
                      ContinuityCase{"SameCounterOtherContentIsABreak", {0, 1, 4, 2}, 0, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A packet repeated with the same continuity_counter is a duplicate only when every byte but the
// PCR is the same: the error counters count it, and the assemblers' checker ignores its payload.
// Any other content under the repeated counter is a continuity error (packets were lost) and a
// break for the assembler.
TEST(PidStatistics, ADuplicateRepeatsEveryByteButThePcr)
{
    PacketFields base;
    base.pid = 0x0100;
    base.continuityCounter = 6;
    base.pcr = uint64_t(27000000) * 3 + 17;
    base.payload.assign(150, 0x5A);
    struct Case {
        const char* name;
        Packet (*second)(PacketFields fields, Packet& first);  // may change the first packet too
        bool duplicate;
    };
    const Case cases[] = {
        {"the same packet", [](PacketFields f, Packet&) { return makePacket(f); }, true},
        {"a new PCR value", [](PacketFields f, Packet&) { f.pcr = *f.pcr + 27000 * 40; return makePacket(f); }, true},
        {"a new PCR extension", [](PacketFields f, Packet&) { f.pcr = *f.pcr + 1; return makePacket(f); }, true},
        {"other payload",
         [](PacketFields f, Packet&) {
             Packet p = makePacket(f);
             p[187] ^= 0x01;
             return p;
         },
         false},
        {"other adaptation flags", [](PacketFields f, Packet&) { f.randomAccess = true; return makePacket(f); }, false},
        {"no PCR any more",
         [](PacketFields f, Packet&) {
             f.pcr.reset();
             f.adaptationField = true;
             return makePacket(f);
         },
         false},
        {"another scrambling control", [](PacketFields f, Packet&) { f.scrambling = 2; return makePacket(f); }, false},
        // A PCR_flag in a field too short for a PCR: bytes 6 to 11 are payload, and they compare.
        {"payload where a short field flags a PCR",
         [](PacketFields, Packet& first) {
             first[4] = 1;
             first[5] = 0x10;
             Packet p = first;
             p[8] ^= 0xFF;
             return p;
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Packet first = makePacket(base);
        const Packet second = c.second(base, first);

        PidStatistics stats;
        stats.countPacket(0x0100, first.data(), 188);
        stats.countPacket(0x0100, second.data(), 188);
        EXPECT_EQ(stats.getPidRecord(0x0100).getDuplicates(), c.duplicate ? 1u : 0u);
        EXPECT_EQ(stats.getPidRecord(0x0100).getCcErrors(), c.duplicate ? 0u : 1u);

        ContinuityChecker checker;
        TsPacketView view;
        ASSERT_EQ(view.parse(first.data(), 188), 0);
        EXPECT_EQ(checker.check(view), ContinuityChecker::InOrder);
        ASSERT_EQ(view.parse(second.data(), 188), 0);
        EXPECT_EQ(checker.check(view), c.duplicate ? ContinuityChecker::Duplicate : ContinuityChecker::Break);
    }
}

TEST(PidStatistics, CounterSequencesOfTheErrorCounters)
{
    struct Case {
        std::vector<uint8_t> counters;
        uint32_t duplicates, ccErrors;
    } cases[] = {{{3, 4, 4, 5}, 1, 0}, {{3, 4, 4, 4}, 2, 1}, {{3, 5}, 0, 1}, {{15, 0, 1}, 0, 0}, {{7}, 0, 0}};
    for (const auto& c : cases) {
        PidStatistics stats;
        for (uint8_t cc : c.counters) {
            PacketFields f;
            f.pid = 0x20;
            f.continuityCounter = cc;
            f.payload.assign(184, 0xAB);
            const Packet p = makePacket(f);
            stats.countPacket(0x20, p.data(), 188);
        }
        EXPECT_EQ(stats.getPidRecord(0x20).getDuplicates(), c.duplicates) << testing::PrintToString(c.counters);
        EXPECT_EQ(stats.getPidRecord(0x20).getCcErrors(), c.ccErrors) << testing::PrintToString(c.counters);
    }
}

// Random packets of three PIDs: most follow their counter, some repeat the packet before (with
// the same or a new PCR, once or more in a row), some repeat the counter with other content, jump
// or carry the transport error indicator, some carry no payload.
std::vector<Packet> randomContinuityPackets(std::mt19937& random, int count)
{
    const uint16_t pids[] = {0x0100, 0x0101, 0x1FFF, 0x0102};
    std::map<uint16_t, Packet> last;
    std::map<uint16_t, uint8_t> counters;
    std::vector<Packet> packets;
    for (int i = 0; i < count; ++i) {
        const uint16_t pid = pids[random() % 4];
        const unsigned what = unsigned(random() % 20);
        if (what < 3 && last.count(pid) != 0) {
            Packet repeat = last[pid];
            if (what == 0 && (repeat[3] & 0x20) != 0 && repeat[4] >= 7 && (repeat[5] & 0x10) != 0)
                repeat[8] ^= 0x11;  // a new PCR value
            packets.push_back(repeat);
            continue;
        }
        PacketFields f;
        f.pid = pid;
        uint8_t& counter = counters[pid];
        if (what == 3)
            counter = uint8_t(counter + random() % 16);  // lost packets, maybe all 16 counters
        f.continuityCounter = uint8_t(++counter & 0x0F);
        f.hasPayload = what != 4;
        if (!f.hasPayload)
            f.continuityCounter = uint8_t((counter - 1) & 0x0F);
        f.transportError = what == 5;
        if (what % 3 == 0)
            f.pcr = uint64_t(random()) * 300;
        if (f.hasPayload)
            f.payload.assign(40 + random() % 140, uint8_t(random() % 3));  // repeats by chance too
        packets.push_back(makePacket(f));
        last[pid] = packets.back();
    }
    return packets;
}

// Packets that stay in place until released are tested for duplicates exactly as packets copied
// at once: here each is released at a random point after it is counted and then overwritten.
TEST(PidStatistics, PacketsLeftInPlaceUntilReleasedCountAsPacketsCopiedAtOnce)
{
    for (unsigned seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        const std::vector<Packet> packets = randomContinuityPackets(random, 3000);
        PidStatistics copied;
        PidStatistics inPlace;
        inPlace.setPacketsStay(true);
        std::vector<Packet> window(64);
        size_t used = 0;
        for (const Packet& packet : packets) {
            copied.countPacket(packetPid(packet.data()), packet.data(), 188);
            if (used == window.size() || random() % 40 == 0) {
                inPlace.releasePackets();
                for (Packet& slot : window)
                    slot.fill(0x47);  // what another input would bring there
                used = 0;
            }
            window[used] = packet;
            inPlace.countPacket(packetPid(packet.data()), window[used++].data(), 188);
        }
        for (const uint16_t pid : {0x0100, 0x0101, 0x0102, 0x1FFF}) {
            const PidStatsRecord a = copied.getPidRecord(pid);
            const PidStatsRecord b = inPlace.getPidRecord(pid);
            EXPECT_EQ(a.getDuplicates(), b.getDuplicates()) << pid;
            EXPECT_EQ(a.getCcErrors(), b.getCcErrors()) << pid;
            EXPECT_EQ(a.getTransportErrors(), b.getTransportErrors()) << pid;
        }
        EXPECT_GT(copied.getDuplicatesTotal(), 50u);
        EXPECT_GT(copied.getCcErrorsTotal(), 50u);
        EXPECT_EQ(copied.getDuplicatesTotal(), inPlace.getDuplicatesTotal());
        EXPECT_EQ(copied.getCcErrorsTotal(), inPlace.getCcErrorsTotal());
        EXPECT_EQ(copied.getNullPusiCount(), inPlace.getNullPusiCount());
        // Set off again, what was left in place is copied first.
        inPlace.setPacketsStay(false);
    }
}

TEST(PidStatistics, ShareFlagsAndErrorsPerPid)
{
    PidStatistics stats;
    TsBuilder ts;
    PacketFields scrambled;
    scrambled.pid = 0x20;
    scrambled.scrambling = 2;
    scrambled.payload.assign(184, 1);
    ts.packet(scrambled);
    PacketFields emptyFlags;
    emptyFlags.pid = 0x20;
    emptyFlags.adaptationField = true;
    emptyFlags.adaptationFieldLength = 1;  // flags byte 0
    emptyFlags.payload.assign(182, 2);
    ts.packet(emptyFlags);
    PacketFields tei;
    tei.pid = 0x20;
    tei.transportError = true;
    tei.payload.assign(184, 3);
    ts.packet(tei);
    PacketFields nullStart;
    nullStart.pid = 0x1FFF;
    nullStart.pusi = true;
    nullStart.payload.assign(184, 0xFF);
    ts.packet(nullStart);
    for (const auto& p : ts.packets())
        stats.countPacket(packetPid(p.data()), p.data(), 188);

    EXPECT_EQ(stats.getTotalPackets(), 4u);
    const PidStatsRecord r = stats.getPidRecord(0x20);
    EXPECT_TRUE(r.isPresent());
    EXPECT_EQ(r.getShare(), 7500);
    EXPECT_TRUE(r.isScrambled());
    EXPECT_TRUE(r.hasAdaptationField());
    EXPECT_TRUE(r.hasEmptyAdaptationFlags());
    EXPECT_EQ(r.getTransportErrors(), 1u);
    EXPECT_EQ(stats.getTransportErrorsTotal(), 1u);
    EXPECT_EQ(stats.scrambledPidCount(), 1u);
    EXPECT_EQ(stats.getPidRecord(0x1FFF).getNullPusiCount(), 1u);
    EXPECT_EQ(stats.getPidRecord(0x20).getNullPusiCount(), 0u);

    const PidStatsRecord absent = stats.getPidRecord(0x30);
    EXPECT_FALSE(absent.isPresent());
    EXPECT_EQ(absent.getShare(), 0);

    stats.reset();
    EXPECT_EQ(stats.getTotalPackets(), 0u);
    EXPECT_FALSE(stats.getPidRecord(0x20).isPresent());
    EXPECT_EQ(stats.getTransportErrorsTotal(), 0u);
}

// An unexpected PID's packets are told until the listener settles it (here at the first packet
// whose payload begins with 1), and no more until the next list.
TEST(PidStatistics, UnexpectedPidReportedUntilSettledUntilTheNextList)
{
    struct Listener : UnexpectedPidListener {
        bool onUnexpectedPid(uint16_t pid, const uint8_t* packet, uint32_t length) override
        {
            pids.push_back(pid);
            return length == 188 && packet[4] == 1;
        }
        std::vector<uint16_t> pids;
    } listener;
    PidStatistics stats;
    const uint16_t expected[] = {0x0000, 0x0010, 0x2000};
    stats.setExpectedPids(expected, 3, &listener);
    TsBuilder ts;
    ts.nullPackets(0);
    const std::pair<uint16_t, uint8_t> packets[] = {{0x0000, 1}, {0x0100, 0}, {0x0100, 1}, {0x0100, 1},
                                                    {0x0010, 1}, {0x0101, 1}, {0x0101, 1}};
    for (const auto& [pid, first] : packets) {
        PacketFields f;
        f.pid = pid;
        f.payload.assign(184, 0);
        f.payload[0] = first;
        ts.packet(f);
    }
    for (const auto& p : ts.packets())
        stats.countPacket(packetPid(p.data()), p.data(), 188);
    EXPECT_EQ(listener.pids, (std::vector<uint16_t>{0x0100, 0x0100, 0x0101}));
    stats.clearExpected();
    stats.countPacket(0x0102, ts.packets()[0].data(), 188);
    EXPECT_EQ(listener.pids.size(), 3u);
}

} // namespace
} // namespace orv
