// A scan runs from the moment doScan is called: an abort() from then on stops it, however far the
// scan has been set up, and the scan ends stopped (its last event says so). Setting the scan up
// clears the last scan's abort (the input's stop, the progress's flag, the handlers' drop); an
// abort that came meanwhile is not lost with it. Every round is ordered by the scan's own events
// and locks, never by the clock.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <latch>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "StopAtPacket.h"
#include "WholeRoad.h"
#include "engine/core/demux/PacketRouter.h"
#include "engine/core/demux/TsDemux.h"
#include "engine/core/runtime/Timing.h"
#include "engine/core/scan/TsInputChain.h"
#include "hostile/SoundScan.h"
#include "support/SectionBuilder.h"
#include "support/TsBuilder.h"

namespace orv::test::abortfromthestart {
namespace {

constexpr int kRounds = 16;

// Records whether the scan's last event said it was aborted, and tells of its first event.
class StopEvents final : public OrvaneScanEventListener {
public:
    int32_t postEvent(uint8_t /*saving*/, uint8_t finished, uint8_t aborted, uint8_t /*diskFull*/,
                      int32_t /*filesDone*/, int32_t /*filesTotal*/, const char* /*fileName*/,
                      int32_t /*percent*/, int32_t /*itemsScanned*/, int32_t /*violations*/,
                      const char* /*waitingFolder*/) override
    {
        lastAborted = aborted != 0;
        if (finished != 0)
            endedAborted = aborted != 0;
        if (!first.exchange(true))
            firstEvent.count_down();
        return 0;
    }
    OrvaneScanEvent* waitEvent(int32_t) override { return nullptr; }
    OrvaneScanEvent* pollEvent() override { return nullptr; }
    int32_t flushEvents() override { return 0; }
    void release() override {}

    std::latch firstEvent{1};
    std::atomic<bool> first{false};
    std::atomic<bool> lastAborted{false};
    std::atomic<int> endedAborted{-1};  // -1: no finished event came
};

// A PAT and a PMT of one program, with its video PID's packets, 4,000 rounds (some 3 MB).
std::string writeStream(const std::string& folder)
{
    TsBuilder ts;
    const Bytes patSection = pat(1, {{1, 0x0100}});
    const Bytes pmtSection = pmt(1, 0x0200, {}, {{0x02, 0x0200}});
    for (int round = 0; round < 4000; ++round) {
        ts.section(0x0000, patSection);
        ts.section(0x0100, pmtSection);
        ts.pcrPacket(0x0200, uint64_t(ts.packetCount()) * 188 * 8 * 27 / 10);
        ts.nullPackets(1);
    }
    return ts.writeFile(folder + "/one-program.ts");
}

// Blocks the routing thread at the input's first PAT packet until the test lets it go on, so
// that the scan cannot end before the abort it waits for.
class HoldAtFirstPacket final : public PacketTap {
public:
    void onTapPacket(const uint8_t*) override {}
    void flushTap() override
    {
        if (!held_.exchange(true))
            goOn.wait();
    }
    std::latch goOn{1};

private:
    std::atomic<bool> held_{false};
};

TEST(AbortFromTheStart, AnAbortWhileTheScanIsSetUpStopsIt)
{
    TempFolder folder;
    const std::string input = writeStream(folder.path());
    WholeRoad road;
    hostile::Watchdog watchdog(std::chrono::seconds(120));
    PacketRouter& router = road.engine().tsInputChain()->getDemux(0)->router();
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        watchdog.arm("an abort while the scan is set up, round " + std::to_string(round), "");
        StopEvents events;
        int result = 0;
        int32_t aborted = -1;
        {
            // doScan clears the last scan's counts between two packets: with the router's lock held
            // here, it stays in its setting up until the abort was made.
            std::unique_lock routing(router.mutex());
            std::atomic<bool> returned{false};
            std::thread scan([&] {
                result = road.scan(input, &events);
                returned = true;
            });
            // The scan runs once doScan was called (it cannot get past its setting up meanwhile).
            while (!road.engine().isScanning() && !returned.load())
                std::this_thread::yield();
            aborted = road.engine().abort();
            routing.unlock();
            scan.join();
        }
        watchdog.disarm();
        EXPECT_EQ(aborted, 0);
        EXPECT_EQ(result, 1);
        EXPECT_EQ(events.endedAborted.load(), 1);
        EXPECT_FALSE(road.engine().isScanning());
    }
}

TEST(AbortFromTheStart, AnAbortFromTheFirstEventOrRightAfterDoScanStopsTheScan)
{
    TempFolder folder;
    const std::string input = writeStream(folder.path());
    WholeRoad road;
    // The routing thread held at the first packet does not wait long for the reader it stops.
    road.afterSwitches = [](Engine&) { timing::readerStopLimit.set(std::chrono::milliseconds(20)); };
    hostile::Watchdog watchdog(std::chrono::seconds(120));
    PacketRouter& router = road.engine().tsInputChain()->getDemux(0)->router();
    for (int round = 0; round < 2 * kRounds; ++round) {
        const bool fromFirstEvent = round % 2 == 0;
        SCOPED_TRACE(std::string(fromFirstEvent ? "from the first event" : "right after doScan") + ", round " +
                     std::to_string(round));
        watchdog.arm("an abort at the start of a scan, round " + std::to_string(round), "");
        StopEvents events;
        HoldAtFirstPacket hold;
        ASSERT_EQ(router.addPacketTap(0x0000, &hold), 0);
        std::latch calling{1};
        std::atomic<bool> returned{false};
        std::atomic<int32_t> aborted{-1};
        std::thread aborter([&] {
            if (fromFirstEvent) {
                events.firstEvent.wait();
                aborted = road.engine().abort();
            } else {
                // doScan is called right after the latch: an abort before that finds no scan
                // (-1), so it is asked again until one is heard or the scan is over.
                calling.wait();
                while (!returned.load() && (aborted = road.engine().abort()) != 0)
                    std::this_thread::yield();
            }
            hold.goOn.count_down();
        });
        calling.count_down();
        const int result = road.scan(input, &events);
        returned = true;
        hold.goOn.count_down();
        aborter.join();
        router.removePacketTap(&hold);
        watchdog.disarm();
        EXPECT_EQ(aborted.load(), 0);
        EXPECT_EQ(result, 1);
        EXPECT_EQ(events.endedAborted.load(), 1);
    }
}

}  // namespace
}  // namespace orv::test::abortfromthestart
