// The carousels' dispatch hands every section of a PID to each carousel on it, one section at a
// time. A carousel that leaves without a drain must only wait for the section in hand, never for
// the sections the dispatch hands the other carousels after it.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/filters/FilterTestKit.h"
#include "engine/core/filters/FilterFacility.h"
#include "engine/core/filters/PidFilterManager.h"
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

// A carousel refused a PID keeps the reason the section filters or the carousels' own limits
// gave, each in its own words: a PID that carries PES packets, one whose section filters are all
// taken, one that sixteen carousels read already, a seventeenth PID... and no filter id left.
TEST(CarouselDispatch, ACarouselRefusedAPidKeepsTheReason)
{
    CaptureFeed feed;
    PidFilterManager& manager = feed.facility()->manager();
    RecordingPesReceiver pes;
    RecordingSectionReceiver sections;
    const auto sectionFilterOn = [&](uint16_t pid) {
        std::unique_ptr<PfmSectionFilter> filter = manager.newSectionFilter();
        filter->setCallback(&sections);
        filter->setPid(pid);
        return filter;
    };
    std::unique_ptr<PfmPesFilter> audio = manager.newPesFilter();
    audio->setCallback(&pes);
    audio->setPid(0x0301);
    ASSERT_EQ(audio->start(), 0);
    std::vector<std::unique_ptr<PfmSectionFilter>> others;
    for (int i = 0; i < 16; ++i) {
        others.push_back(sectionFilterOn(0x0302));
        ASSERT_EQ(others.back()->start(), 0);
    }
    auto dispatch = std::make_shared<CarouselDispatch>();
    std::vector<std::unique_ptr<CarouselSectionWorker>> carousels;
    const auto carousel = [&] {
        carousels.push_back(std::make_unique<CarouselSectionWorker>(feed.facility(), dispatch));
        return carousels.back().get();
    };
    for (int i = 0; i < 16; ++i)
        ASSERT_EQ(carousel()->openPid(0x0303), 0);
    CarouselSectionWorker* wide = carousel();
    for (uint16_t pid = 0x0400; pid < 0x0420; ++pid)
        ASSERT_EQ(wide->openPid(pid), 0);

    struct Case {
        CarouselSectionWorker* worker;
        uint16_t pid;
        FilterRefusal why;
        std::string text;
    };
    const auto refusal = [](CarouselSectionWorker* worker, uint16_t pid) {
        FilterRefusal why = FilterRefusal::None;
        EXPECT_EQ(worker->openPid(pid, &why), -1);
        return why;
    };
    std::vector<Case> cases = {
        {carousel(), 0x0301, FilterRefusal::OtherKind, "PID 0x0301 carries PES packets"},
        {carousel(), 0x0302, FilterRefusal::PidFull, "more than 16 section filters on PID 0x0302"},
        {carousel(), 0x0303, FilterRefusal::CarouselsOnPid, "more than 16 carousels on PID 0x0303"},
        {wide, 0x0420, FilterRefusal::PidsOfCarousel, "more than 32 PIDs for one carousel, none for PID 0x0420"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(refusal(c.worker, c.pid), c.why);
        EXPECT_EQ(filterRefusalText(c.why, c.pid), c.text);
    }
    while (manager.freeSectionFilterIds() > 0) {
        others.push_back(sectionFilterOn(uint16_t(0x0800 + others.size())));
        ASSERT_EQ(others.back()->start(), 0);
    }
    EXPECT_EQ(refusal(carousel(), 0x0500), FilterRefusal::NoFilterId);
    EXPECT_EQ(filterRefusalText(FilterRefusal::NoFilterId, 0x0500), "all 255 section filters in use, none for PID 0x0500");
    for (auto& worker : carousels)
        worker->stop();
}

}  // namespace
}  // namespace orv::test
