#include "DemuxTestKit.h"
#include "engine/core/demux/PesAssembler.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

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

// Which packets of a PES packet come with transport_scrambling_control 2.
enum class Scrambled { None, All, Start, Continuation };

struct ScrambleCase {
    const char* name;
    std::vector<std::pair<Bytes, Scrambled>> pes;
    std::vector<size_t> delivered;  // indices into pes of the packets that reach the ring
    size_t cut;                     // PES packets counted as cut short
    uint32_t withoutStartCode;
};

Bytes withoutStartCode(Bytes pes)
{
    pes[2] = 0x02;
    return pes;
}

std::vector<ScrambleCase> scrambleCases()
{
    const Bytes a = pesOfLength(0xC0, 1000);
    const Bytes b = pesOfLength(0xC0, 500);
    const Bytes c = pesOfLength(0xBD, 700);
    return {
        {"every packet scrambled", {{a, Scrambled::All}, {b, Scrambled::All}}, {}, 0, 0},
        {"scrambled start, clear continuation", {{a, Scrambled::Start}, {b, Scrambled::None}}, {1}, 0, 0},
        {"clear start, scrambled continuation: dropped, not cut",
         {{a, Scrambled::Continuation}, {b, Scrambled::None}}, {1}, 0, 0},
        {"a clear packet cut by a scrambled start is not counted",
         {{truncated(a, 400), Scrambled::None}, {b, Scrambled::All}, {c, Scrambled::None}}, {2}, 0, 0},
        {"a clear packet cut by a clear start is counted",
         {{truncated(a, 400), Scrambled::None}, {c, Scrambled::None}}, {1}, 1, 0},
        {"clear between scrambled", {{a, Scrambled::All}, {b, Scrambled::None}, {c, Scrambled::All}}, {1}, 0, 0},
        {"no start code: counted and dropped", {{withoutStartCode(a), Scrambled::None}, {b, Scrambled::None}}, {1}, 0, 1},
    };
}

TEST(PesAssembler, ScrambledPacketsAndPacketsWithoutStartCodeReachNoRing)
{
    for (const ScrambleCase& c : scrambleCases()) {
        SCOPED_TRACE(c.name);
        DemuxHarness h;
        h.openPes(kPid);
        RecordingRawSink sink;
        h.channel->setRawSink(&sink);
        size_t scrambledPackets = 0;
        for (const auto& [pes, scrambled] : c.pes) {
            TsBuilder ts;
            ts.pes(kPid, pes);
            std::vector<Packet> packets = ts.packets();
            for (size_t i = 0; i < packets.size(); ++i) {
                const bool cipher = scrambled == Scrambled::All || (scrambled == Scrambled::Start && i == 0) ||
                                    (scrambled == Scrambled::Continuation && i == 1);
                if (cipher) {
                    // transport_scrambling_control 2; the bytes are left as they were: the bits
                    // decide, however clear the bytes look.
                    packets[i][3] |= 0x80;
                    ++scrambledPackets;
                }
                h.demux.router().route(packets[i].data(), 188);
            }
        }
        std::vector<Bytes> expected;
        for (size_t i : c.delivered)
            expected.push_back(c.pes[i].first);
        std::vector<Bytes> read;
        for (const ReadPes& r : h.readPes())
            read.push_back(r.bytes);
        EXPECT_EQ(read, expected);
        EXPECT_EQ(sink.packets, expected);
        EXPECT_EQ(h.monitor.partialPes.size(), c.cut);
        auto* assembler = dynamic_cast<PesAssembler*>(h.channel->handler());
        ASSERT_NE(assembler, nullptr);
        EXPECT_EQ(assembler->scrambledPackets(), scrambledPackets);
        EXPECT_EQ(assembler->pesWithoutStartCode(), c.withoutStartCode);
        // The scrambling is counted as before, packet by packet.
        EXPECT_EQ(h.stats.isScrambled(kPid), scrambledPackets > 0);
    }
}

// The PES packet of stream_id 0xC0 with PTS pts (none: without one) that these tests send, 500
// bytes long, three transport packets.
Bytes audioPesWithPts(std::optional<uint64_t> pts, bool unbounded = false)
{
    const Bytes payload(pts ? 500 - 14 : 500 - 9, 0x55);
    return pesPacket(0xC0, payload, unbounded, pts ? int64_t(*pts) : -1);
}

// The transport packets of one PES packet whose first packet carries only its first headBytes
// bytes (the rest of that packet is adaptation-field stuffing); 0: as many as fit.
void sendPes(TsBuilder& ts, const Bytes& pes, size_t headBytes)
{
    if (headBytes == 0) {
        ts.pes(kPid, pes);
        return;
    }
    size_t at = 0;
    for (size_t n = headBytes; at < pes.size(); at += n, n = 184) {
        PacketFields fields;
        fields.pid = kPid;
        fields.pusi = at == 0;
        fields.payload = Bytes(pes.begin() + long(at), pes.begin() + long(std::min(pes.size(), at + n)));
        ts.packet(fields);
    }
}

// Four PES packets of three transport packets each, with PTS 1000, 3000, 6000 and 10000 (steps of
// 2000, 3000 and 4000 ticks), the second one damaged or another: each record carries the widest step
// between consecutive PTS values that arrived on the PID since the record before, up to its own
// PTS, also over the header of a PES packet that never reached the ring; a PTS after a scrambled
// start, whose header cannot be read, is measured from nothing, like the first.
TEST(PesAssembler, ARecordCarriesTheSpacingOfThePtsValuesThatArrived)
{
    using Pieces = std::vector<std::vector<Packet>>;  // the transport packets of each PES packet
    struct Case {
        const char* name;
        Bytes second;
        std::function<void(Pieces&)> damage;
        std::vector<uint64_t> spacing;  // of each record read
        size_t secondHeadBytes = 0;     // see sendPes
    };
    const Bytes plain = audioPesWithPts(3000);
    const auto nothing = [](Pieces&) {};
    const Case cases[] = {
        {"every packet there", plain, nothing, {0, 2000, 3000, 4000}},
        {"a packet of the second missing: its PTS arrived", plain, [](Pieces& p) { p[1].erase(p[1].begin() + 1); },
         {0, 3000, 4000}},
        {"the second's first packet missing: its PTS never came", plain,
         [](Pieces& p) { p[1].erase(p[1].begin()); }, {0, 5000, 4000}},
        {"a packet repeated once, as allowed", plain, [](Pieces& p) { p[1].insert(p[1].begin() + 1, p[1][1]); },
         {0, 2000, 3000, 4000}},
        {"the second scrambled", plain,
         [](Pieces& p) {
             for (Packet& packet : p[1])
                 packet[3] |= 0x80;
         },
         {0, 0, 4000}},
        {"the second without start code", withoutStartCode(plain), nothing, {0, 5000, 4000}},
        {"the second cut short by the third's start", truncated(plain, 300), nothing, {0, 3000, 4000}},
        {"the second unbounded, which reaches no ring", audioPesWithPts(3000, true), nothing, {0, 3000, 4000}},
        {"the second without a PTS", audioPesWithPts(std::nullopt), nothing, {0, 0, 5000, 4000}},
        {"a second at 5500, every packet there", audioPesWithPts(5500), nothing, {0, 4500, 500, 4000}},
        {"a second at 5500 cut short: the wider step before it counts", truncated(audioPesWithPts(5500), 300),
         nothing, {0, 4500, 4000}},
        {"the counters jump before the third, every byte there", plain,
         [](Pieces& p) {
             for (size_t i = 2; i < p.size(); ++i)
                 for (Packet& packet : p[i])
                     packet[3] = uint8_t((packet[3] & 0xF0) | ((packet[3] + 1) & 0x0F));
         },
         {0, 2000, 3000, 4000}},
        {"the second's header split by a missing packet: no PTS read from the bytes either side", plain,
         [](Pieces& p) { p[1].erase(p[1].begin() + 1); }, {0, 5000, 4000}, 10},
        {"the second's header split over two packets, both there", plain, nothing, {0, 2000, 3000, 4000}, 10},
    };
    const uint64_t pts[4] = {1000, 0, 6000, 10000};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TsBuilder ts;
        Pieces pieces;
        for (int i = 0; i < 4; ++i) {
            const size_t before = ts.packetCount();
            sendPes(ts, i == 1 ? c.second : audioPesWithPts(pts[i]), i == 1 ? c.secondHeadBytes : 0);
            pieces.emplace_back(ts.packets().begin() + long(before), ts.packets().end());
        }
        c.damage(pieces);
        DemuxHarness h;
        h.openPes(kPid);
        for (const std::vector<Packet>& packets : pieces)
            for (const Packet& p : packets)
                h.demux.router().route(p.data(), 188);
        std::vector<uint64_t> spacing;
        for (const ReadPes& r : h.readPes()) {
            EXPECT_TRUE(r.ptsSpacing.said);
            spacing.push_back(r.ptsSpacing.ticks);
        }
        EXPECT_EQ(spacing, c.spacing);
    }
}

TEST(PesAssembler, AStartCodeSplitOverTwoPacketsIsCheckedWhole)
{
    DemuxHarness h;
    h.openPes(kPid);
    const Bytes pes = pesOfLength(0xC0, 300);
    TsBuilder ts;
    PacketFields first;
    first.pid = kPid;
    first.pusi = true;
    first.payload = Bytes(pes.begin(), pes.begin() + 2);  // 00 00, the rest of the packet stuffing
    ts.packet(first);
    for (size_t at = 2; at < pes.size(); at += 184) {
        PacketFields more;
        more.pid = kPid;
        more.payload = Bytes(pes.begin() + long(at), pes.begin() + long(std::min(pes.size(), at + 184)));
        ts.packet(more);
    }
    h.route(ts);
    const auto read = h.readPes();
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].bytes, pes);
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
        TsBuilder ts;
        // The stream's clock: one packet a millisecond on PID 0x0100.
        ts.pcrPacket(0x0100, 2700000000ull + 150 - 27000);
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
