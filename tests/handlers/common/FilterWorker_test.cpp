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
#include "support/TsBuilder.h"

namespace orv::test {
namespace {

constexpr uint16_t kPid = 0x0100;
constexpr int kPackets = 400;

// kPackets PES packets on kPid, each of one transport packet (bounded: complete at its end).
std::vector<uint8_t> numberedPes()
{
    TsBuilder ts;
    for (int i = 0; i < kPackets; ++i) {
        const Bytes payload = {uint8_t(i >> 8), uint8_t(i)};
        ts.pes(kPid, pesPacket(0xBD, payload));
    }
    return ts.bytes();
}

struct SlowHandler {
    explicit SlowHandler(FilterFacility* facility) : worker(facility)
    {
        worker.setCallback([this](const PesHeader&) {
            ++handed;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        });
    }
    PesWorker worker;
    std::atomic<int> handed{0};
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
        SlowHandler slow(feed.facility());
        ASSERT_EQ(slow.worker.start(kPid, std::nullopt), 0);
        std::thread feeding([&] { EXPECT_TRUE(feed.feed(stream)); });
        while (slow.handed.load() < 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        feed.facility()->setAborting(true);
        EXPECT_TRUE(slow.worker.aborting());
        // The input is let go: the feed ends although the handler took only a few records.
        feeding.join();
        EXPECT_EQ(slow.worker.stop(), 0);
        EXPECT_LT(slow.handed.load(), kPackets / 2);
    }
}

}  // namespace
}  // namespace orv::test
