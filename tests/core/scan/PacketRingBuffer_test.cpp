#include "engine/core/scan/PacketRingBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <random>
#include <thread>
#include <vector>

#include "support/TsBuilder.h"
#include "engine/core/demux/DemuxPorts.h"

namespace orv {
namespace {

using test::Bytes;
using test::TsBuilder;

class RecordingMonitor final : public TableRepetitionMonitorPort {
public:
    int onSection(uint16_t, uint64_t, uint32_t, const uint8_t*, uint32_t, uint8_t) override { return 0; }
    void countPidSection(uint16_t) override {}
    void updatePidMax(uint16_t, uint16_t) override {}
    void countPointerFieldError() override {}
    void setPacketSize(uint8_t stride) override { packetSizes.push_back(stride); }
    void countSyncLoss() override { ++syncRegained; }
    void countBytesWithoutSync(uint64_t bytes) override { bytesWithoutSync += bytes; }
    void markTransportStreamFound() override { ++streamsFound; }
    void markInputStopped() override {}

    std::vector<int> packetSizes;
    int syncRegained = 0;
    uint64_t bytesWithoutSync = 0;
    int streamsFound = 0;
};

// Packets whose payload names their index, so every one can be told apart.
TsBuilder numberedPackets(size_t stride, int count, size_t garbageBefore = 0, int brokenIndex = -1)
{
    TsBuilder builder(stride);
    if (garbageBefore > 0)
        builder.garbage(garbageBefore, 0x00);
    for (int i = 0; i < count; ++i) {
        test::PacketFields fields;
        fields.pid = 0x100;
        fields.payload = Bytes(184, static_cast<uint8_t>(i));
        builder.packet(fields);
        if (i == brokenIndex)
            builder.breakSyncOfLast();
    }
    return builder;
}

std::vector<test::Packet> readAll(PacketRingBuffer& ring, std::vector<int>* strides = nullptr)
{
    std::vector<test::Packet> out;
    const uint8_t* packet = nullptr;
    uint8_t length = 0;
    // A lost sync can make one call return nothing before the reader locks on again.
    for (int idle = 0; idle < 3;) {
        const int stride = ring.getNextPacket(&packet, &length);
        if (stride == 0) {
            ++idle;
            continue;
        }
        idle = 0;
        EXPECT_EQ(length, 188);
        test::Packet copy;
        std::memcpy(copy.data(), packet, 188);
        out.push_back(copy);
        if (strides != nullptr)
            strides->push_back(stride);
    }
    return out;
}

struct StreamCase {
    const char* name;
    size_t stride;
    size_t garbage;
    int broken;  // index of a packet whose sync byte is damaged, or -1
    int expectedStride;
    int expectedSyncLosses;    // calls that met no sync byte
    int expectedRegained;      // verified lock-ons told to the monitor
};

TEST(PacketRingBuffer, CutsEveryStrideIntoWholePackets)
{
    const StreamCase cases[] = {
        {"188", 188, 0, -1, 188, 0, 0},
        // The first packet of an input is verified: its stride is found before it is handed out,
        // without a lost sync.
        {"204", 204, 0, -1, 204, 0, 0},
        // 4 bytes precede every sync byte: 188 and 204 fail, 192 fits.
        {"192", 192, 0, -1, 192, 0, 0},
        {"garbage prefix", 188, 1000, -1, 188, 1, 1},
        {"lost and regained sync", 188, 0, 20, 188, 1, 1},
        {"lost sync at 204", 204, 0, 20, 204, 1, 1},
    };
    for (const StreamCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int count = 40;
        TsBuilder builder = numberedPackets(c.stride, count, c.garbage, c.broken);
        RecordingMonitor monitor;
        PacketRingBuffer ring(&monitor);
        ASSERT_EQ(ring.write(builder.bytes().data(), static_cast<int32_t>(builder.bytes().size())), 0);
        ring.markInputEnded();  // a 192-byte stream ends 4 bytes short of a stride

        std::vector<int> strides;
        const std::vector<test::Packet> packets = readAll(ring, &strides);
        std::vector<test::Packet> expected = builder.packets();
        if (c.broken >= 0)
            expected.erase(expected.begin() + c.broken);
        ASSERT_EQ(packets.size(), expected.size());
        for (size_t i = 0; i < packets.size(); ++i)
            EXPECT_EQ(packets[i], expected[i]) << "packet " << i;
        EXPECT_EQ(ring.stride(), c.expectedStride);
        EXPECT_EQ(strides.back(), c.expectedStride);
        EXPECT_EQ(ring.syncLosses(), c.expectedSyncLosses);
        EXPECT_EQ(monitor.syncRegained, c.expectedRegained);
        ASSERT_FALSE(monitor.packetSizes.empty());
        EXPECT_EQ(monitor.packetSizes.front(), 188);  // told at creation
        EXPECT_EQ(monitor.packetSizes.back(), c.expectedStride);
    }
}

// Each input finds its own stride: a 188-byte input after a 192- or 204-byte one loses none of
// its packets (the second one went missing when the old stride was kept), and inputs shorter than
// three packets are cut at their own stride too.
TEST(PacketRingBuffer, EveryInputFindsItsStrideAfresh)
{
    struct Input {
        size_t stride;
        int count;
    };
    const std::vector<std::vector<Input>> orders = {
        {{188, 40}},
        {{192, 40}, {188, 40}},
        {{204, 40}, {188, 40}},
        {{204, 40}, {192, 40}, {188, 2}, {204, 2}, {188, 1}, {192, 3}},
    };
    for (const std::vector<Input>& order : orders) {
        RecordingMonitor monitor;
        PacketRingBuffer ring(&monitor);
        for (const Input& input : order) {
            SCOPED_TRACE(testing::Message() << input.count << " packets of " << input.stride << " after "
                                            << monitor.packetSizes.size() - 1 << " strides told");
            ring.reset();
            const TsBuilder builder = numberedPackets(input.stride, input.count);
            ASSERT_EQ(ring.write(builder.bytes().data(), static_cast<int32_t>(builder.bytes().size())), 0);
            ring.markInputEnded();
            EXPECT_EQ(readAll(ring), builder.packets());
            EXPECT_EQ(ring.stride(), static_cast<int>(input.stride));
            EXPECT_EQ(monitor.packetSizes.back(), static_cast<int>(input.stride));
        }
        EXPECT_EQ(ring.syncLosses(), 0);
        EXPECT_EQ(monitor.syncRegained, 0);
    }
}

// A long stretch that is no transport stream (zeros, and 0x47 bytes that start no packet), lying
// across the end of the ring memory, is crossed to the next packet start.
TEST(PacketRingBuffer, ALongDamagedStretchAcrossTheRingEndIsCrossedToTheNextPacket)
{
    PacketRingBuffer ring(nullptr);
    const TsBuilder before = numberedPackets(188, PacketRingBuffer::kCapacity / 188 * 3 / 4);
    ASSERT_EQ(ring.write(before.bytes().data(), static_cast<int32_t>(before.bytes().size())), 0);
    ASSERT_EQ(readAll(ring).size(), before.packets().size());

    Bytes damaged(PacketRingBuffer::kCapacity / 2, 0x00);
    for (size_t at = 1000; at < damaged.size(); at += 4096)
        damaged[at] = 0x47;  // lone sync bytes: no stride fits them
    const TsBuilder after = numberedPackets(188, 40);
    damaged.insert(damaged.end(), after.bytes().begin(), after.bytes().end());
    ASSERT_EQ(ring.write(damaged.data(), static_cast<int32_t>(damaged.size())), 0);
    ring.markInputEnded();
    EXPECT_EQ(readAll(ring), after.packets());
    EXPECT_EQ(ring.syncLosses(), 1);
}

// The first packet waits for enough bytes to verify its stride while the input goes on.
TEST(PacketRingBuffer, TheFirstPacketWaitsForThreePacketsToDecide)
{
    const TsBuilder builder = numberedPackets(204, 10);
    PacketRingBuffer ring(nullptr);
    const uint8_t* packet = nullptr;
    uint8_t length = 0;
    ASSERT_EQ(ring.write(builder.bytes().data(), 500), 0);
    EXPECT_EQ(ring.getNextPacket(&packet, &length), 0);
    ASSERT_EQ(ring.write(builder.bytes().data() + 500, static_cast<int32_t>(builder.bytes().size()) - 500), 0);
    EXPECT_EQ(ring.getNextPacket(&packet, &length), 204);
    EXPECT_EQ(ring.syncLosses(), 0);
}

TEST(PacketRingBuffer, TheLastPacketOfA192StreamWaitsForTheEndOfInput)
{
    TsBuilder builder = numberedPackets(192, 10);
    PacketRingBuffer ring(nullptr);
    ASSERT_EQ(ring.write(builder.bytes().data(), static_cast<int32_t>(builder.bytes().size())), 0);
    EXPECT_EQ(readAll(ring).size(), 9u);
    ring.markInputEnded();
    EXPECT_EQ(readAll(ring).size(), 1u);
}

TEST(PacketRingBuffer, APacketWrappingTheRingEndComesOutWhole)
{
    // 8192-byte blocks through the ring until well past its end; its capacity is not a multiple of
    // 188, so one packet straddles the end and is handed out from the scratch copy.
    static_assert(PacketRingBuffer::kCapacity % 188 != 0);
    const int count = PacketRingBuffer::kCapacity / 188 * 4 / 3;
    TsBuilder builder = numberedPackets(188, count);
    const Bytes& bytes = builder.bytes();
    PacketRingBuffer ring(nullptr);
    std::vector<test::Packet> packets;
    size_t written = 0;
    while (packets.size() < static_cast<size_t>(count)) {
        if (written < bytes.size()) {
            const int32_t n = static_cast<int32_t>(std::min<size_t>(8192, bytes.size() - written));
            if (ring.write(bytes.data() + written, n) == 0)
                written += static_cast<size_t>(n);
        }
        const uint8_t* packet = nullptr;
        uint8_t length = 0;
        while (ring.getNextPacket(&packet, &length) != 0) {
            test::Packet copy;
            std::memcpy(copy.data(), packet, 188);
            packets.push_back(copy);
        }
    }
    ASSERT_EQ(packets.size(), builder.packets().size());
    for (size_t i = 0; i < packets.size(); ++i)
        ASSERT_EQ(packets[i], builder.packets()[i]) << "packet " << i;
    EXPECT_EQ(ring.getBytesDelivered(), static_cast<int32_t>(bytes.size()));
    EXPECT_EQ(ring.syncLosses(), 0);
}

TEST(PacketRingBuffer, OneByteAlwaysStaysFree)
{
    PacketRingBuffer ring(nullptr);
    EXPECT_EQ(ring.free(), PacketRingBuffer::kCapacity);
    std::vector<uint8_t> block(100000, 0x47);
    int32_t total = 0;
    while (ring.free() > 100000) {
        ASSERT_EQ(ring.write(block.data(), 100000), 0);
        total += 100000;
    }
    const int32_t room = ring.free();
    std::vector<uint8_t> exact(static_cast<size_t>(room), 0);
    EXPECT_EQ(ring.write(exact.data(), room), -1) << "n bytes never go into exactly n free bytes";
    EXPECT_EQ(ring.write(exact.data(), room - 1), 0);
    EXPECT_EQ(ring.pending(), PacketRingBuffer::kCapacity - 1);
    EXPECT_EQ(ring.free(), 1);
    EXPECT_EQ(ring.getBytesWritten(), total + room - 1);
}

TEST(PacketRingBuffer, ResetDropsPendingBytesAndAWaitingReaderGoesOnWithTheNextInput)
{
    TsBuilder first = numberedPackets(188, 5);
    TsBuilder second = numberedPackets(188, 12);
    PacketRingBuffer ring(nullptr);
    ASSERT_EQ(ring.write(first.bytes().data(), static_cast<int32_t>(first.bytes().size()) - 100), 0);

    std::atomic<bool> stop{false};
    std::vector<test::Packet> got;
    std::atomic<int> count{0};
    std::thread reader([&] {
        const uint8_t* packet = nullptr;
        uint8_t length = 0;
        while (!stop.load()) {
            if (ring.getNextPacket(&packet, &length) == 0) {
                ring.waitForPacket(1000);
                continue;
            }
            test::Packet copy;
            std::memcpy(copy.data(), packet, 188);
            got.push_back(copy);
            ++count;
        }
    });
    // The reader takes the 4 whole packets of the first input and waits on the partial fifth.
    std::atomic<bool> never{false};
    ring.markInputEnded();
    ring.waitDrained(never);
    ring.reset();
    EXPECT_EQ(ring.pending(), 0);
    ASSERT_EQ(ring.write(second.bytes().data(), static_cast<int32_t>(second.bytes().size())), 0);
    ring.markInputEnded();
    EXPECT_TRUE(ring.waitDrained(never));
    stop.store(true);
    ring.wake();
    reader.join();

    ASSERT_EQ(got.size(), 4u + 12u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(got[i], first.packets()[i]);
    for (size_t i = 0; i < 12; ++i)
        EXPECT_EQ(got[4 + i], second.packets()[i]);
    EXPECT_EQ(ring.getBytesDelivered(), 12 * 188);
}

// What a reset (an input stopped before its end) leaves of the input: the packets the writer wrote
// and the reader did not hand out are dropped, whole ones, one straddling the end of the ring
// memory, and the packets after a damaged stretch alike; none of them is ever handed out, and the
// next input's packets come first. And the input was found to hold a transport stream as soon as
// its first packet start was verified, before three packets were handed out: a Stop after the
// first packet routed never finds the input undecided.
TEST(PacketRingBuffer, AResetDropsEveryPacketNotHandedOutOfAnInputFoundAtItsFirstPacket)
{
    struct Case {
        const char* name;
        size_t stride;
        int lead;          // packets written and handed out first, in blocks
        int garbageAfter;  // packets not handed out before a damaged stretch of 50 bytes (-1: none)
    };
    const int nearTheEnd = PacketRingBuffer::kCapacity / 188 - 4;
    const Case cases[] = {
        {"188, none handed out before", 188, 0, -1},
        {"188, in the ring's middle", 188, 3, -1},
        {"188, across the end of the ring memory", 188, nearTheEnd, -1},
        {"204, a damaged stretch among them", 204, 3, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        constexpr int kNotHandedOut = 9;
        TsBuilder lead = numberedPackets(c.stride, c.lead);
        TsBuilder rest(c.stride);
        for (int i = 0; i < kNotHandedOut; ++i) {
            test::PacketFields fields;
            fields.pid = 0x200;
            fields.payload = Bytes(184, static_cast<uint8_t>(0xA0 + i));
            rest.packet(fields);
            if (i + 1 == c.garbageAfter)
                rest.garbage(50, 0x00);
        }
        RecordingMonitor monitor;
        PacketRingBuffer ring(&monitor);
        // The lead handed out as it comes (its last packet held back until the next one's sync
        // byte verifies it).
        const Bytes& leadBytes = lead.bytes();
        for (size_t written = 0; written < leadBytes.size();) {
            const auto n = static_cast<int32_t>(std::min<size_t>(8192, leadBytes.size() - written));
            ASSERT_EQ(ring.write(leadBytes.data() + written, n), 0);
            written += size_t(n);
            while (readAll(ring).size() != 0) {
            }
        }
        Bytes restBytes = rest.bytes();
        restBytes.resize(restBytes.size() - 100);  // the last packet cut short
        ASSERT_EQ(ring.write(restBytes.data(), static_cast<int32_t>(restBytes.size())), 0);
        // The reader hands out what it held back of the lead, then the first of the others.
        const uint8_t* packet = nullptr;
        uint8_t length = 0;
        bool first = false;
        for (int calls = 0; calls < 16 && !first; ++calls)
            first = ring.getNextPacket(&packet, &length) != 0 && ((packet[1] & 0x1F) << 8 | packet[2]) == 0x200;
        ASSERT_TRUE(first);
        EXPECT_EQ(monitor.streamsFound, 1);
        ring.reset();
        EXPECT_EQ(ring.getNextPacket(&packet, &length), 0);
        EXPECT_EQ(ring.pending(), 0);
        // The next input: its own packets only, from its first.
        const TsBuilder next = numberedPackets(188, 4);
        ASSERT_EQ(ring.write(next.bytes().data(), static_cast<int32_t>(next.bytes().size())), 0);
        ring.markInputEnded();
        EXPECT_EQ(readAll(ring), next.packets());
        EXPECT_EQ(monitor.streamsFound, 2);
    }
}

TEST(PacketRingBuffer, AFullRingMakesTheWriterWaitUntilTheReaderMakesRoom)
{
    TsBuilder builder = numberedPackets(188, 2 * PacketRingBuffer::kCapacity / 188);  // twice the ring
    const Bytes& bytes = builder.bytes();
    PacketRingBuffer ring(nullptr);
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        for (size_t at = 0; at < bytes.size(); at += 8192) {
            const int32_t n = static_cast<int32_t>(std::min<size_t>(8192, bytes.size() - at));
            ASSERT_EQ(ring.writeWaiting(bytes.data() + at, n, stop), 0);
        }
        ring.markInputEnded();
    });
    size_t got = 0;
    const uint8_t* packet = nullptr;
    uint8_t length = 0;
    while (got < builder.packets().size()) {
        if (ring.getNextPacket(&packet, &length) == 0) {
            ring.waitForPacket(1000);
            continue;
        }
        ASSERT_EQ(std::memcmp(packet, builder.packets()[got].data(), 188), 0) << got;
        ++got;
    }
    writer.join();
    EXPECT_EQ(got, builder.packets().size());
}

TEST(PacketRingBuffer, AStopEndsAWriterWaitingOnAFullRing)
{
    PacketRingBuffer ring(nullptr);
    std::vector<uint8_t> block(8192, 0x47);
    while (ring.write(block.data(), 8192) == 0) {
    }
    std::atomic<bool> stop{false};
    std::thread writer([&] { EXPECT_EQ(ring.writeWaiting(block.data(), 8192, stop), -1); });
    stop.store(true);
    ring.wakeWriter();
    writer.join();
}

// Packets whose payload starts with their 16-bit index, for inputs longer than 256 packets.
TsBuilder indexedPackets(size_t stride, int count)
{
    TsBuilder builder(stride);
    for (int i = 0; i < count; ++i) {
        test::PacketFields fields;
        fields.pid = 0x100;
        fields.payload = Bytes(184, 0xA5);
        fields.payload[0] = static_cast<uint8_t>(i >> 8);
        fields.payload[1] = static_cast<uint8_t>(i);
        builder.packet(fields);
    }
    return builder;
}

// Takes count packets as the demultiplexer does, waiting whenever the ring has none.
std::vector<test::Packet> takePackets(PacketRingBuffer& ring, size_t count)
{
    std::vector<test::Packet> got(count);
    const uint8_t* packet = nullptr;
    uint8_t length = 0;
    for (size_t i = 0; i < count;) {
        if (ring.getNextPacket(&packet, &length) != 0)
            std::memcpy(got[i++].data(), packet, 188);
        else
            ring.waitForPacket(1000);
    }
    return got;
}

TEST(PacketRingBuffer, AReaderOutOfPacketsGivesEveryByteBackToTheWriter)
{
    // The reader gives bytes back in steps while it has packets; once it runs out, the writer must
    // see all the room again, or a writer waiting on a full ring would wait for ever.
    struct Case {
        int packets;
        size_t partial;  // bytes of an incomplete packet left at the end
    };
    const Case cases[] = {{1, 0}, {10, 100}, {400, 0}, {400, 187}, {2500, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.packets);
        TsBuilder builder = indexedPackets(188, c.packets);
        Bytes bytes = builder.bytes();
        bytes.insert(bytes.end(), c.partial, 0x47);
        PacketRingBuffer ring(nullptr);
        ASSERT_EQ(ring.write(bytes.data(), static_cast<int32_t>(bytes.size())), 0);
        // The first packet's stride is verified on three packets, or on all an ended input has.
        if (bytes.size() < static_cast<size_t>(PacketRingBuffer::kVerifyBytes))
            ring.markInputEnded();
        EXPECT_EQ(readAll(ring).size(), static_cast<size_t>(c.packets));
        EXPECT_EQ(ring.pending(), static_cast<int32_t>(c.partial));
        EXPECT_EQ(ring.free(), PacketRingBuffer::kCapacity - static_cast<int32_t>(c.partial));
    }
}

TEST(PacketRingBuffer, AWaitingWriteOfMoreThanHalfTheRingIsRefused)
{
    // A larger block might never fit: a partial packet may stay in the ring.
    PacketRingBuffer ring(nullptr);
    std::atomic<bool> stop{false};
    std::vector<uint8_t> block(PacketRingBuffer::kMaxWaitingWrite + 1, 0x47);
    EXPECT_EQ(ring.writeWaiting(block.data(), PacketRingBuffer::kMaxWaitingWrite + 1, stop), -1);
    EXPECT_EQ(ring.getBytesWritten(), 0);
    EXPECT_EQ(ring.writeWaiting(block.data(), PacketRingBuffer::kMaxWaitingWrite, stop), 0);
    EXPECT_EQ(ring.getBytesWritten(), PacketRingBuffer::kMaxWaitingWrite);
}

TEST(PacketRingBuffer, BlocksOfAnySizeReachAConcurrentReaderWholeAndInOrder)
{
    // Several times the ring, so the writer waits on a full ring and the reader on an empty one,
    // with packets cut at block ends and at the ring's end.
    struct Case {
        size_t stride;
        size_t block;
    };
    const Case cases[] = {
        {188, 8192}, {188, 131072}, {204, 65536}, {192, 1000}, {204, PacketRingBuffer::kMaxWaitingWrite},
    };
    std::map<size_t, TsBuilder> streams;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stride << " in blocks of " << c.block);
        if (streams.count(c.stride) == 0)
            streams.emplace(c.stride, indexedPackets(c.stride, 3 * PacketRingBuffer::kCapacity / 204));
        const TsBuilder& builder = streams.at(c.stride);
        const Bytes& bytes = builder.bytes();
        PacketRingBuffer ring(nullptr);
        std::atomic<bool> stop{false};
        std::thread writer([&] {
            for (size_t at = 0; at < bytes.size(); at += c.block) {
                const int32_t n = static_cast<int32_t>(std::min(c.block, bytes.size() - at));
                if (ring.writeWaiting(bytes.data() + at, n, stop) != 0)
                    return;
            }
            ring.markInputEnded();
        });
        const std::vector<test::Packet> got = takePackets(ring, builder.packets().size());
        stop.store(true);
        ring.wakeWriter();
        writer.join();
        ASSERT_EQ(got.size(), builder.packets().size());
        const auto wrong = std::mismatch(got.begin(), got.end(), builder.packets().begin());
        EXPECT_TRUE(wrong.first == got.end()) << "packet " << (wrong.first - got.begin());
        EXPECT_EQ(ring.stride(), c.stride);
    }
}

// A keeper that holds on to every packet handed out and checks, each time the ring says their
// bytes may change, that none has changed yet.
class CheckingKeeper final : public PacketKeeper {
public:
    void hold(const uint8_t* packet, const test::Packet& expected) { held_.emplace_back(packet, expected); }
    void releasePackets() override
    {
        ++releases;
        check();
        held_.clear();
    }
    void check()
    {
        for (const auto& [at, expected] : held_) {
            if (std::memcmp(at, expected.data(), 188) != 0)
                ++changed;
        }
    }
    int releases = 0;
    int changed = 0;

private:
    std::vector<std::pair<const uint8_t*, test::Packet>> held_;
};

TEST(PacketRingBuffer, PacketsHandedOutKeepTheirBytesUntilTheKeeperIsTold)
{
    // Several times the ring, written while the reader holds on to every packet: packets cut at the
    // ring's end (every stride leaves one there), steps of bytes given back, a reset in the middle.
    for (const size_t stride : {size_t(188), size_t(192), size_t(204)}) {
        SCOPED_TRACE(stride);
        const TsBuilder builder = indexedPackets(stride, 4 * PacketRingBuffer::kCapacity / int(stride));
        const Bytes& bytes = builder.bytes();
        PacketRingBuffer ring(nullptr);
        CheckingKeeper keeper;
        ASSERT_TRUE(ring.setPacketKeeper(&keeper));
        std::atomic<bool> stop{false};
        std::thread writer([&] {
            for (size_t at = 0; at < bytes.size(); at += 65536) {
                if (ring.writeWaiting(bytes.data() + at, int32_t(std::min<size_t>(65536, bytes.size() - at)), stop) != 0)
                    return;
            }
            ring.markInputEnded();
        });
        const uint8_t* packet = nullptr;
        uint8_t length = 0;
        for (size_t i = 0; i < builder.packets().size();) {
            if (ring.getNextPacket(&packet, &length) == 0) {
                ring.waitForPacket(1000);
                continue;
            }
            ASSERT_EQ(std::memcmp(packet, builder.packets()[i].data(), 188), 0) << "packet " << i;
            keeper.hold(packet, builder.packets()[i++]);
        }
        keeper.check();
        stop.store(true);
        ring.wakeWriter();
        writer.join();
        EXPECT_EQ(keeper.changed, 0);
        // Told at least once per two steps of bytes given back.
        EXPECT_GE(keeper.releases, 2 * PacketRingBuffer::kCapacity / PacketRingBuffer::kPublishStep);
        ASSERT_TRUE(ring.setPacketKeeper(nullptr));
    }
}

TEST(PacketRingBuffer, WritingInPlaceStopsAtTheEndOfTheRingMemoryAndGoesOnAtItsStart)
{
    // Bytes already passed through the ring before the in-place writes, packets written in place.
    struct Case {
        int32_t before;  // whole packets' bytes written and read first
        int32_t want;
        int32_t room;    // the room the first beginWrite gives
    };
    constexpr int32_t kEnd = PacketRingBuffer::kCapacity;
    const int32_t nearEnd = (kEnd - 100) / 188 * 188;  // less than a packet left to the end of memory
    const Case cases[] = {
        {0, 65536, 65536},
        {nearEnd, 65536, kEnd - nearEnd},
        {nearEnd, 100, 100},
        {nearEnd - 188 * 400, 65536, 65536},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before << " then " << c.want);
        PacketRingBuffer ring(nullptr);
        std::atomic<bool> stop{false};
        if (c.before > 0) {
            TsBuilder first = indexedPackets(188, c.before / 188);
            for (size_t at = 0; at < first.bytes().size(); at += 65536) {
                const int32_t n = static_cast<int32_t>(std::min<size_t>(65536, first.bytes().size() - at));
                ASSERT_EQ(ring.write(first.bytes().data() + at, n), 0);
                readAll(ring);
            }
            ASSERT_EQ(ring.pending(), 0);
        }
        TsBuilder builder = indexedPackets(188, 2000);
        const Bytes& bytes = builder.bytes();
        size_t written = 0;
        std::vector<test::Packet> got;
        bool firstRoom = true;
        while (written < bytes.size()) {
            uint8_t* at = nullptr;
            const int32_t room = ring.beginWrite(&at, c.want, stop);
            ASSERT_GT(room, 0);
            if (firstRoom) {
                EXPECT_EQ(room, c.room);
            }
            firstRoom = false;
            const size_t n = std::min<size_t>(static_cast<size_t>(room), bytes.size() - written);
            std::memcpy(at, bytes.data() + written, n);
            ring.commitWrite(static_cast<int32_t>(n));
            written += n;
            const std::vector<test::Packet> more = readAll(ring);
            got.insert(got.end(), more.begin(), more.end());
        }
        EXPECT_TRUE(got == builder.packets());
    }
}

TEST(PacketRingBuffer, WritingInPlaceRefusesWhatCanNeverFitAndEndsOnStop)
{
    PacketRingBuffer ring(nullptr);
    std::atomic<bool> stop{false};
    uint8_t* at = nullptr;
    for (int32_t want : {0, -1, PacketRingBuffer::kMaxWaitingWrite + 1})
        EXPECT_EQ(ring.beginWrite(&at, want, stop), -1) << want;
    EXPECT_EQ(ring.beginWrite(nullptr, 100, stop), -1);
    // Fill the ring, then wait in beginWrite until stopped.
    while (ring.free() > 65536) {
        ASSERT_GT(ring.beginWrite(&at, 65536, stop), 0);
        ring.commitWrite(std::min(65536, ring.free() - 1));
    }
    std::thread writer([&] { EXPECT_EQ(ring.beginWrite(&at, 65536, stop), -1); });
    stop.store(true);
    ring.wakeWriter();
    writer.join();
    EXPECT_EQ(ring.getBytesWritten(), PacketRingBuffer::kCapacity - ring.free());
}

TEST(PacketRingBuffer, TheDrainWakesAReaderWaitingForMoreBytes)
{
    // A few packets, fewer than wake a waiting reader, and no end of input (a looping file source
    // drains at every end of the file). The drain must fetch them: the reader here would otherwise
    // sleep ten seconds and the drain give up first.
    TsBuilder builder = indexedPackets(188, 10);
    PacketRingBuffer ring(nullptr);
    std::atomic<bool> stop{false};
    std::atomic<int> got{0};
    std::atomic<bool> foundEmpty{false};
    std::thread reader([&] {
        const uint8_t* packet = nullptr;
        uint8_t length = 0;
        while (!stop.load()) {
            if (ring.getNextPacket(&packet, &length) == 0) {
                foundEmpty.store(true);
                ring.waitForPacket(10000);
            } else {
                ++got;
            }
        }
    });
    // The reader has found the ring empty before the bytes come: it waits for its wake mark.
    while (!foundEmpty.load())
        std::this_thread::yield();
    ASSERT_EQ(ring.write(builder.bytes().data(), static_cast<int32_t>(builder.bytes().size())), 0);
    std::atomic<bool> never{false};
    EXPECT_TRUE(ring.waitDrained(never));
    EXPECT_EQ(got.load(), 10);
    stop.store(true);
    ring.wake();
    reader.join();
}

// What the reader made of an input: the packets, and its counts.
struct ReaderView {
    std::vector<test::Packet> packets;
    int syncLosses = 0;
    int regained = 0;
    uint64_t bytesWithoutSync = 0;
    int streamsFound = 0;
    bool operator==(const ReaderView&) const = default;
};

// Hands bytes to a ring in pieces of the given sizes in turn, taking every packet the reader gives
// after each piece before the next comes (as a drained ring would), then ends the input.
ReaderView readInPieces(const Bytes& bytes, const std::vector<size_t>& pieces)
{
    RecordingMonitor monitor;
    PacketRingBuffer ring(&monitor);
    ReaderView view;
    auto take = [&] {
        const std::vector<test::Packet> more = readAll(ring);
        view.packets.insert(view.packets.end(), more.begin(), more.end());
    };
    for (size_t at = 0, i = 0; at < bytes.size(); ++i) {
        const size_t n = std::min(pieces[i % pieces.size()], bytes.size() - at);
        EXPECT_EQ(ring.write(bytes.data() + at, static_cast<int32_t>(n)), 0);
        at += n;
        take();
    }
    ring.markInputEnded();
    take();
    view.syncLosses = ring.syncLosses();
    view.regained = monitor.syncRegained;
    view.bytesWithoutSync = monitor.bytesWithoutSync;
    EXPECT_EQ(static_cast<uint64_t>(ring.bytesWithoutSync()), monitor.bytesWithoutSync);
    view.streamsFound = monitor.streamsFound;
    return view;
}

// Whether a byte starts a packet depends on the bytes alone: the same input handed over in pieces
// of any size gives the same packets and counts. Between the stretches of packets lie bytes that
// only nearly start packets: a 0x47 whose next two packets start right but not the third, one that
// verifies at 204 only with the 613th byte after it, and lone 0x47 bytes.
TEST(PacketRingBuffer, WhereAPacketStartsDependsOnTheBytesNotOnHowTheyArrive)
{
    const TsBuilder first = numberedPackets(188, 30);
    const TsBuilder second = indexedPackets(204, 30);
    Bytes nearMisses(5000, 0x00);
    for (size_t at = 100; at < 5000; at += 997)
        nearMisses[at] = 0x47;  // lone
    nearMisses[1500] = nearMisses[1500 + 188] = nearMisses[1500 + 376] = 0x47;  // two packets only
    nearMisses[3000] = nearMisses[3000 + 204] = nearMisses[3000 + 408] = 0x47;  // 612 bytes on: not the third
    Bytes bytes = first.bytes();
    bytes.insert(bytes.end(), nearMisses.begin(), nearMisses.end());
    bytes.insert(bytes.end(), second.bytes().begin(), second.bytes().end());
    bytes.insert(bytes.end(), nearMisses.begin(), nearMisses.begin() + 1400);  // damaged to the end

    const ReaderView whole = readInPieces(bytes, {bytes.size()});
    std::vector<test::Packet> expected = first.packets();
    expected.insert(expected.end(), second.packets().begin(), second.packets().end());
    EXPECT_TRUE(whole.packets == expected);
    EXPECT_EQ(whole.syncLosses, 2);
    EXPECT_EQ(whole.regained, 1);
    EXPECT_EQ(whole.bytesWithoutSync, 5000u + 1400u);
    EXPECT_EQ(whole.streamsFound, 1);

    const std::vector<std::vector<size_t>> plans = {
        {1}, {7}, {187}, {188}, {612}, {613}, {1000, 13}, {3001, 1, 611}, {4096}, {8192, 300},
    };
    for (const std::vector<size_t>& plan : plans) {
        SCOPED_TRACE(testing::PrintToString(plan));
        const ReaderView pieces = readInPieces(bytes, plan);
        EXPECT_EQ(pieces.packets.size(), whole.packets.size());
        EXPECT_TRUE(pieces == whole);
    }
}

// An input holds a transport stream once three packets come in a row, or when all of an input
// shorter than that came out in packets; bytes before a packet start, or that lead to none, are
// without sync. At the end of an input a packet start after such bytes needs a packet after it.
TEST(PacketRingBuffer, BytesWithoutSyncAndWhetherTheInputHoldsATransportStream)
{
    std::mt19937 random(7);
    Bytes noise(20000);
    for (uint8_t& byte : noise)
        byte = static_cast<uint8_t>(random());
    auto join = [](std::initializer_list<Bytes> parts) {
        Bytes out;
        for (const Bytes& part : parts)
            out.insert(out.end(), part.begin(), part.end());
        return out;
    };
    const Bytes one = numberedPackets(188, 1).bytes();
    const Bytes two = numberedPackets(188, 2).bytes();
    const Bytes three = numberedPackets(188, 3).bytes();
    const Bytes four = numberedPackets(188, 4).bytes();
    Bytes loneSyncAtEnd(300, 0x00);
    loneSyncAtEnd[300 - 190] = 0x47;  // a whole packet's bytes after it, nothing to verify it
    struct Case {
        const char* name;
        Bytes bytes;
        size_t packets;
        uint64_t withoutSync;
        int found;
    };
    const Case cases[] = {
        {"three packets", three, 3, 0, 1},
        {"one packet", one, 1, 0, 1},
        {"one 192-byte packet", numberedPackets(192, 1).bytes(), 1, 0, 1},
        {"bytes before two packets", join({Bytes(500, 0x00), two}), 2, 500, 0},
        {"random bytes", noise, 0, noise.size(), 0},
        {"packets around random bytes", join({four, noise, three}), 7, noise.size(), 1},
        // Three packets are verified by the sync byte of a fourth.
        {"three packets before random bytes", join({three, noise}), 0, 564 + noise.size(), 0},
        {"a lone 0x47 near the end", join({four, loneSyncAtEnd}), 4, 300, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ReaderView view = readInPieces(c.bytes, {4096});
        EXPECT_EQ(view.packets.size(), c.packets);
        EXPECT_EQ(view.bytesWithoutSync, c.withoutSync);
        EXPECT_EQ(view.streamsFound, c.found);
    }
}

}  // namespace
}  // namespace orv
