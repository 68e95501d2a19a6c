// Packet taps of the router (the program extractor's road): whole packets of a PID from the packet
// after the tap was added, copied under the router lock and written out by the routing thread once
// it has let the lock go; a removal waits for a flush of the tap that is running; the demux read
// thread also waits, after a packet that set work going elsewhere, until that work is done.

#include "engine/core/demux/PacketTap.h"
#include "engine/core/demux/TsDemux.h"
#include "engine/core/runtime/WorkGate.h"
#include "support/MemoryPacketSource.h"
#include "support/Signal.h"
#include "support/TsBuilder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace orv::test {
namespace {

Packet tapTestPacket(uint16_t pid, uint8_t counter, uint8_t fill)
{
    PacketFields f;
    f.pid = pid;
    f.continuityCounter = counter & 0x0F;
    f.payload.assign(184, fill);
    return makePacket(f);
}

// Keeps what it copied and what it wrote; can be told to block in its flush.
class RecordingTap final : public PacketTap {
public:
    explicit RecordingTap(PacketRouter* router = nullptr) : router_(router) {}

    void onTapPacket(const uint8_t* packet) override
    {
        held_.insert(held_.end(), packet, packet + 188);
        ++tapped;
    }
    void flushTap() override
    {
        if (router_ != nullptr) {
            // Flushes run with the router lock let go.
            std::unique_lock probe(router_->mutex(), std::try_to_lock);
            if (!probe.owns_lock())
                flushedUnderLock = true;
        }
        {
            std::unique_lock lock(mutex_);
            flushing = true;
            changed_.notify_all();
            changed_.wait(lock, [this] { return !blockFlush; });
        }
        std::lock_guard lock(mutex_);
        written.insert(written.end(), held_.begin(), held_.end());
        held_.clear();
        flushing = false;
        ++flushes;
    }
    void waitFlushing()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return flushing; });
    }
    void unblock()
    {
        std::lock_guard lock(mutex_);
        blockFlush = false;
        changed_.notify_all();
    }
    std::vector<uint8_t> writtenBytes()
    {
        std::lock_guard lock(mutex_);
        return written;
    }

    std::atomic<int> tapped{0};
    bool blockFlush = false;
    bool flushing = false;
    bool flushedUnderLock = false;
    int flushes = 0;

private:
    PacketRouter* router_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<uint8_t> held_;
    std::vector<uint8_t> written;
};

TEST(PacketTaps, ATapGetsTheWholePacketsOfItsPidRoutedAfterItWasAdded)
{
    PacketRouter router(nullptr, nullptr, nullptr);
    RecordingTap tap(&router);
    std::vector<uint8_t> expected;
    for (uint8_t i = 0; i < 3; ++i) {
        const Packet before = tapTestPacket(0x100, i, 0x10 + i);
        router.route(before.data(), 188);
    }
    ASSERT_EQ(router.addPacketTap(0x100, &tap), 0);
    for (uint8_t i = 0; i < 4; ++i) {
        const Packet mine = tapTestPacket(0x100, uint8_t(3 + i), 0x20 + i);
        const Packet other = tapTestPacket(0x101, i, 0x30 + i);
        router.route(mine.data(), 188);
        router.route(other.data(), 188);
        expected.insert(expected.end(), mine.begin(), mine.end());
    }
    EXPECT_EQ(tap.writtenBytes(), expected) << "route() writes out what the tap took before it returns";
    EXPECT_FALSE(tap.flushedUnderLock);
    EXPECT_FALSE(router.tapsDue());

    router.removePacketTap(&tap);
    const Packet after = tapTestPacket(0x100, 7, 0x40);
    router.route(after.data(), 188);
    EXPECT_EQ(tap.tapped.load(), 4);
}

TEST(PacketTaps, RefusesANullTapTheNullPidAndATapTwiceOnOnePid)
{
    PacketRouter router(nullptr, nullptr, nullptr);
    RecordingTap tap;
    EXPECT_EQ(router.addPacketTap(0x100, nullptr), -1);
    EXPECT_EQ(router.addPacketTap(0x1FFF, &tap), -1);
    EXPECT_EQ(router.addPacketTap(0x2000, &tap), -1);
    EXPECT_EQ(router.addPacketTap(0x100, &tap), 0);
    EXPECT_EQ(router.addPacketTap(0x100, &tap), -1);
    EXPECT_EQ(router.addPacketTap(0x101, &tap), 0);
    // Taken off every PID at once.
    router.removePacketTap(&tap);
    for (uint16_t pid : {0x100, 0x101}) {
        const Packet p = tapTestPacket(pid, 0, 1);
        router.route(p.data(), 188);
    }
    EXPECT_EQ(tap.tapped.load(), 0);
}

TEST(PacketTaps, ARemovalWaitsForAFlushOfTheTapThatIsRunning)
{
    PacketRouter router(nullptr, nullptr, nullptr);
    RecordingTap tap;
    tap.blockFlush = true;
    ASSERT_EQ(router.addPacketTap(0x100, &tap), 0);
    const Packet p = tapTestPacket(0x100, 0, 0x55);
    std::thread routing([&] { router.route(p.data(), 188); });
    tap.waitFlushing();

    test::Signal removed;
    std::thread remover([&] {
        router.removePacketTap(&tap);
        removed.raise();
    });
    // The tap is off its PID: the removal now waits for the flush, which a wrong one would not.
    ASSERT_TRUE(test::eventually([&] { return router.packetTapCount() == 0; }));
    EXPECT_FALSE(removed.waitFor(std::chrono::milliseconds(50))) << "the removal returned while the tap was still writing";
    tap.unblock();
    remover.join();
    routing.join();
    EXPECT_TRUE(removed.raised());
    EXPECT_EQ(tap.writtenBytes(), std::vector<uint8_t>(p.begin(), p.end()));
}

// With the read thread: every packet of the PID reaches the tap, in order, and the tap writes
// them out with the router lock let go.
TEST(PacketTaps, TheReadThreadWritesTapsOutsideTheRouterLock)
{
    TsBuilder ts;
    std::vector<uint8_t> expected;
    for (int i = 0; i < 500; ++i) {
        const Packet mine = tapTestPacket(0x100, uint8_t(i), uint8_t(i));
        const Packet other = tapTestPacket(0x200, uint8_t(i), uint8_t(~i));
        ts.raw(Bytes(mine.begin(), mine.end()));
        ts.raw(Bytes(other.begin(), other.end()));
        expected.insert(expected.end(), mine.begin(), mine.end());
    }
    MemoryPacketSource source(ts.bytes());
    TsDemux demux(&source, nullptr, nullptr, nullptr);
    RecordingTap tap(&demux.router());
    ASSERT_EQ(demux.router().addPacketTap(0x100, &tap), 0);
    ASSERT_TRUE(demux.start());
    ASSERT_TRUE(source.waitUntilConsumed(20000));
    demux.stop();
    demux.router().removePacketTap(&tap);
    EXPECT_EQ(tap.writtenBytes(), expected);
    EXPECT_FALSE(tap.flushedUnderLock);
}

// A tap that sets work going on another thread for the first packet of PID 0x100: the read thread
// routes nothing more until that work is done.
class GateTap final : public PacketTap {
public:
    explicit GateTap(WorkGate& gate) : gate_(gate) {}
    void onTapPacket(const uint8_t*) override
    {
        if (entered_)
            return;
        entered_ = true;
        gate_.enter();
    }
    void flushTap() override {}

private:
    WorkGate& gate_;
    bool entered_ = false;
};

TEST(PacketTaps, TheReadThreadWaitsForHeldBackWorkBeforeTheNextPacket)
{
    TsBuilder ts;
    for (int i = 0; i < 200; ++i) {
        const Packet p = tapTestPacket(i == 50 ? 0x100 : 0x200, uint8_t(i), 0);
        ts.raw(Bytes(p.begin(), p.end()));
    }
    MemoryPacketSource source(ts.bytes());
    TsDemux demux(&source, nullptr, nullptr, nullptr);
    WorkGate gate;
    GateTap tap(gate);
    demux.setHoldBack(&gate);
    ASSERT_EQ(demux.router().addPacketTap(0x100, &tap), 0);
    ASSERT_TRUE(demux.start());

    ASSERT_TRUE(test::eventually([&] { return gate.outstanding() != 0; }));
    EXPECT_FALSE(test::eventually([&] { return demux.router().getPacketCount() > 51u; }, std::chrono::milliseconds(30)))
        << "packets were routed while the work was outstanding";
    EXPECT_EQ(demux.router().getPacketCount(), 51u);
    gate.leave();
    ASSERT_TRUE(source.waitUntilConsumed(20000));
    EXPECT_EQ(demux.router().getPacketCount(), 200u);
    demux.stop();
    demux.setHoldBack(nullptr);
    demux.router().removePacketTap(&tap);
}

}  // namespace
}  // namespace orv::test
