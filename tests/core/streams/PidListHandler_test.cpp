// The PID-list handler: at most 32 PIDs, each tapped by start, whole packets of the listed PIDs in
// arrival order, and a stop that ends every delivery before the sink is closed.

#include "StreamsKit.h"
#include "engine/core/streams/PidListHandler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace orv::test {
namespace {

Packet listPacket(uint16_t pid, uint8_t counter, uint8_t fill)
{
    PacketFields f;
    f.pid = pid;
    f.continuityCounter = counter & 0x0F;
    f.payload.assign(184, fill);
    return makePacket(f);
}

TEST(PidListHandler, KeepsTheFirstThirtyTwoPidsAndTapsEachOfThem)
{
    FacilityRoad road;
    RecordingPacketSink sink;
    std::unique_ptr<PidListHandler> handler = PidListHandler::create(&road.facility, &sink, 5, 3);
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->getPid(), 5);
    EXPECT_EQ(handler->getFlag(), 3);
    std::vector<uint16_t> pids;
    for (uint16_t i = 0; i < 40; ++i)
        pids.push_back(uint16_t(0x100 + i));
    EXPECT_EQ(handler->setPids(pids.data(), 40), 0);
    ASSERT_EQ(handler->pids().size(), 32u);
    EXPECT_EQ(handler->pids().back(), 0x11F);
    EXPECT_EQ(handler->start(), 0);
    EXPECT_EQ(handler->openCount(), 32);

    std::vector<uint8_t> expected;
    for (uint16_t i = 0; i < 40; ++i) {
        const Packet p = listPacket(uint16_t(0x100 + i), 0, uint8_t(i));
        road.demux.router().route(p.data(), 188);
        if (i < 32)
            expected.insert(expected.end(), p.begin(), p.end());
    }
    handler->stop();
    EXPECT_EQ(sink.bytes(), expected);
    EXPECT_EQ(sink.closes, 1);
    handler->stop();
    EXPECT_EQ(sink.closes, 1) << "a second stop closes nothing";
    EXPECT_EQ(PidListHandler::create(nullptr, &sink, 5, 3), nullptr);
}

// Packets keep coming on another thread while the handler stops: none reaches the sink once it is
// closed, and every packet the sink got is whole and of a listed PID.
TEST(PidListHandler, StopEndsEveryDeliveryBeforeTheSinkIsClosed)
{
    FacilityRoad road;
    RecordingPacketSink sink;
    PidListHandler handler(road.demux.router(), &sink, 1, 0);
    const uint16_t pids[] = {0x100, 0x101, 0x102};
    handler.setPids(pids, 3);
    ASSERT_EQ(handler.start(), 0);
    std::atomic<bool> stopRouting{false};
    std::atomic<int> routed{0};
    std::thread routing([&] {
        for (int i = 0; !stopRouting.load(); ++i) {
            const Packet p = listPacket(uint16_t(0x100 + i % 4), uint8_t(i), uint8_t(i));
            road.demux.router().route(p.data(), 188);
            ++routed;
        }
    });
    while (routed.load() < 2000)
        std::this_thread::yield();
    handler.stop();
    const size_t atClose = sink.bytes().size();
    while (routed.load() < 4000)
        std::this_thread::yield();
    stopRouting = true;
    routing.join();
    EXPECT_FALSE(sink.writeAfterClose);
    EXPECT_EQ(sink.bytes().size(), atClose);
    const std::vector<uint8_t> bytes = sink.bytes();
    ASSERT_EQ(bytes.size() % 188, 0u);
    ASSERT_GT(bytes.size(), 0u);
    for (size_t at = 0; at < bytes.size(); at += 188) {
        ASSERT_EQ(bytes[at], 0x47);
        const uint16_t pid = uint16_t(((bytes[at + 1] & 0x1F) << 8) | bytes[at + 2]);
        EXPECT_TRUE(pid == 0x100 || pid == 0x101 || pid == 0x102) << pid;
    }
}

}  // namespace
}  // namespace orv::test
