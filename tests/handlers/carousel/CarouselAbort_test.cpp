// An aborted scan's carousels are handed nothing more, not even the rest of the section in hand:
// a section that completes a module for every carousel of its PID (16 programs listing one
// carousel) would otherwise hold the end of the scan back by one inflation for each carousel after
// the one at work when the abort came.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

#include "engine/core/filters/FilterFacility.h"
#include "engine/handlers/carousel/CarouselDispatch.h"
#include "engine/handlers/carousel/CarouselSectionWorker.h"
#include "support/CaptureFeed.h"
#include "support/SectionBuilder.h"
#include "support/TsBuilder.h"

namespace orv::test {
namespace {

TEST(CarouselAbort, TheCarouselsAfterTheOneAtWorkWhenTheScanIsAbortedAreNotHandedItsSection)
{
    constexpr uint16_t kPid = 0x0300;
    CaptureFeed feed;
    auto dispatch = std::make_shared<CarouselDispatch>();
    std::vector<std::unique_ptr<CarouselSectionWorker>> carousels;
    std::atomic<int> handed{0};
    for (int i = 0; i < 4; ++i) {
        carousels.push_back(std::make_unique<CarouselSectionWorker>(feed.facility(), dispatch));
        // The first carousel handed a section sees the scan aborted while it works on it.
        ASSERT_EQ(carousels.back()->addSectionListener([&](const DsmccSectionView&) {
            if (++handed == 1)
                feed.facility()->setAborting(true);
        }), 0);
        ASSERT_EQ(carousels.back()->openPid(kPid), 0);
    }
    TsBuilder ts;
    for (uint16_t i = 0; i < 3; ++i) {
        SectionHeader header;
        header.tableId = 0x3C;
        header.tableIdExtension = i;
        ts.section(kPid, privateLongSection(header, 200));
    }
    ASSERT_TRUE(feed.feed(ts.bytes()));
    for (auto& carousel : carousels)
        carousel->stop();
    EXPECT_EQ(handed.load(), 1);
    feed.facility()->setAborting(false);
}

}  // namespace
}  // namespace orv::test
