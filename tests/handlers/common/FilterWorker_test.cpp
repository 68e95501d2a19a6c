// The worker every stream handler reads its filter with: while the scan runs it hands on every
// record in stream order, however slow the handler; once the scan is being aborted it drops what
// its filter still holds, so that a slow handler lets the input go and stops at once.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/core/filters/FilterFacility.h"
#include "engine/core/filters/PesHeader.h"
#include "engine/handlers/common/PesWorker.h"
#include "support/CaptureFeed.h"
#include "support/SectionBuilder.h"
#include "support/Signal.h"
#include "support/TsBuilder.h"

namespace orv::test {
namespace {

constexpr uint16_t kPid = 0x0100;
constexpr int kPackets = 400;

// kPackets PES packets on each PID, each of one transport packet (bounded: complete at its end),
// the PIDs taking turns; each packet's payload is its number.
std::vector<uint8_t> numberedPes(const std::vector<uint16_t>& pids = {kPid})
{
    TsBuilder ts;
    for (int i = 0; i < kPackets; ++i) {
        const Bytes payload = {uint8_t(i >> 8), uint8_t(i)};
        for (uint16_t pid : pids)
            ts.pes(pid, pesPacket(0xBD, payload));
    }
    return ts.bytes();
}

// The numbers of the packets a handler was handed, in the order it got them.
struct NumberingHandler {
    NumberingHandler(FilterFacility* facility, std::chrono::microseconds perPacket) : worker(facility)
    {
        worker.setCallback([this, perPacket](const PesHeader& pes) {
            uint32_t length = 0;
            const uint8_t* payload = pes.getPayload(length);
            numbers.push_back(length == 2 ? (payload[0] << 8) | payload[1] : -1);
            std::this_thread::sleep_for(perPacket);
        });
    }
    PesWorker worker;
    std::vector<int> numbers;  // the worker's own until it stops
};

// Handlers take their records in batches: each still gets every record of its PID in stream
// order, a slow one beside a fast one too (the slow one holds the input back for both).
TEST(FilterWorker, EachHandlerGetsItsRecordsInStreamOrder)
{
    std::vector<int> expected(kPackets);
    for (int i = 0; i < kPackets; ++i)
        expected[size_t(i)] = i;
    CaptureFeed feed;
    NumberingHandler fast(feed.facility(), std::chrono::microseconds(0));
    NumberingHandler slow(feed.facility(), std::chrono::microseconds(300));
    ASSERT_EQ(fast.worker.start(kPid, std::nullopt), 0);
    ASSERT_EQ(slow.worker.start(kPid + 1, std::nullopt), 0);
    ASSERT_TRUE(feed.feed(numberedPes({kPid, uint16_t(kPid + 1)})));
    EXPECT_EQ(fast.worker.stop(), 0);
    EXPECT_EQ(slow.worker.stop(), 0);
    EXPECT_EQ(fast.numbers, expected);
    EXPECT_EQ(slow.numbers, expected);
}

// Slower than the input; with holdAt, the record of that number is held until goOn is raised.
struct SlowHandler {
    explicit SlowHandler(FilterFacility* facility, int holdAt = 0) : worker(facility)
    {
        worker.setCallback([this, holdAt](const PesHeader&) {
            if (++handed == holdAt) {
                held.raise();
                goOn.waitFor(std::chrono::seconds(20));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        });
    }
    PesWorker worker;
    std::atomic<int> handed{0};
    Signal held;
    Signal goOn;
};

TEST(FilterWorker, ASlowHandlerGetsEveryRecordUnlessTheScanIsAborted)
{
    const std::vector<uint8_t> stream = numberedPes();
    {
        CaptureFeed feed;
        SlowHandler slow(feed.facility());
        ASSERT_EQ(slow.worker.start(kPid, std::nullopt), 0);
        ASSERT_TRUE(feed.feed(stream));
        EXPECT_EQ(slow.worker.stop(), 0);
        EXPECT_EQ(slow.handed.load(), kPackets) << "a scan that ends by itself hands on everything";
    }
    {
        CaptureFeed feed;
        SlowHandler slow(feed.facility(), 10);
        ASSERT_EQ(slow.worker.start(kPid, std::nullopt), 0);
        std::thread feeding([&] { EXPECT_TRUE(feed.feed(stream)); });
        EXPECT_TRUE(slow.held.waitFor(std::chrono::seconds(20)));
        feed.facility()->setAborting(true);
        slow.goOn.raise();
        EXPECT_TRUE(slow.worker.aborting());
        // The input is let go: the feed ends although the handler took only a few records.
        feeding.join();
        EXPECT_EQ(slow.worker.stop(), 0);
        EXPECT_LT(slow.handed.load(), kPackets / 2);
    }
}

}  // namespace
}  // namespace orv::test
