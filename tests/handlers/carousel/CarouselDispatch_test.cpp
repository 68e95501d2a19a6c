// The carousels' dispatch hands every section of a PID to each carousel on it, one section at a
// time. A carousel that leaves without a drain must only wait for the section in hand, never for
// the sections the dispatch hands the other carousels after it.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "engine/handlers/carousel/CarouselDispatch.h"
#include "engine/handlers/carousel/CarouselSectionWorker.h"
#include "support/CaptureFeed.h"
#include "support/SectionBuilder.h"
#include "support/Signal.h"
#include "support/TsBuilder.h"

namespace orv::test {
namespace {

constexpr uint16_t kPid = 0x0300;
constexpr int kSections = 6;

// Two carousels on one PID. While the dispatch hands the second section on, the first carousel
// leaves without a drain, and the second section is done only once that leave waits behind it;
// the second carousel then holds the third section until the leave has returned. The leave must
// return once the second section is done, although the dispatch stays on the same PID: otherwise
// both wait for each other until the second carousel gives up.
TEST(CarouselDispatch, ALeaveWithoutADrainWaitsOnlyForTheSectionInHand)
{
    CaptureFeed feed;
    auto dispatch = std::make_shared<CarouselDispatch>();
    CarouselSectionWorker leaving(feed.facility(), dispatch);
    CarouselSectionWorker staying(feed.facility(), dispatch);

    Signal inSecond;
    Signal left;
    std::atomic<int> handed{0};
    std::atomic<bool> leaveWaited{false};
    std::atomic<bool> gaveUp{false};
    ASSERT_EQ(leaving.addSectionListener([](const DsmccSectionView&) {}), 0);
    ASSERT_EQ(staying.addSectionListener([&](const DsmccSectionView&) {
        const int n = ++handed;
        if (n == 2) {
            inSecond.raise();
            leaveWaited = eventually([&] { return dispatch->leavesWaiting() == 1; }, std::chrono::seconds(10));
        } else if (n == 3 && !left.waitFor(std::chrono::seconds(10))) {
            gaveUp = true;
        }
    }), 0);
    ASSERT_EQ(leaving.openPid(kPid), 0);
    ASSERT_EQ(staying.openPid(kPid), 0);

    TsBuilder ts;
    for (int i = 0; i < kSections; ++i) {
        SectionHeader header;
        header.tableId = 0x3C;
        header.tableIdExtension = uint16_t(i);
        ts.section(kPid, privateLongSection(header, 200));
    }
    std::thread input([&] { EXPECT_TRUE(feed.feed(ts.bytes())); });

    ASSERT_TRUE(inSecond.waitFor(std::chrono::seconds(30)));
    std::thread leaver([&] {
        leaving.release();
        left.raise();
    });
    leaver.join();
    input.join();
    staying.stop();

    EXPECT_TRUE(leaveWaited) << "the leave did not wait behind the section in hand";
    EXPECT_FALSE(gaveUp) << "the leave waited for a section handed on after it";
    EXPECT_EQ(handed.load(), kSections);
}

}  // namespace
}  // namespace orv::test
