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
// taken, one that sixteen carousels read already, a seventeenth PID... and no filter id left. It is
// refused alike while the input runs, once the input has ended and while the carousel leaves (a
// tap of a section it is handed as it stops): only then, a PID it may have opens nothing.
TEST(CarouselDispatch, ACarouselRefusedAPidKeepsTheReasonWheneverItAsks)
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

    enum class When { InputRuns, InputEnded, Leaving };
    const auto refusal = [](CarouselSectionWorker* worker, uint16_t pid) {
        FilterRefusal why = FilterRefusal::None;
        EXPECT_EQ(worker->openPid(pid, &why), -1);
        return why;
    };
    // A new carousel; one that leaves has stopped, and asks as it would while it drains.
    const auto asking = [&](When when) {
        CarouselSectionWorker* worker = carousel();
        if (when == When::Leaving)
            worker->stop();
        return worker;
    };
    struct Case {
        uint16_t pid;
        FilterRefusal why;
        std::string text;
    };
    const std::vector<Case> cases = {
        {0x0301, FilterRefusal::OtherKind, "PID 0x0301 carries PES packets"},
        {0x0302, FilterRefusal::PidFull, "more than 16 section filters on PID 0x0302"},
        {0x0303, FilterRefusal::CarouselsOnPid, "more than 16 carousels on PID 0x0303"},
    };
    for (const When when : {When::InputRuns, When::InputEnded, When::Leaving}) {
        SCOPED_TRACE(when == When::InputRuns ? "while the input runs" : when == When::InputEnded ? "after the end" : "leaving");
        if (when == When::InputEnded)
            dispatch->endInput();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.text);
            EXPECT_EQ(refusal(asking(when), c.pid), c.why);
            EXPECT_EQ(filterRefusalText(c.why, c.pid), c.text);
        }
        if (when != When::Leaving) {
            EXPECT_EQ(refusal(wide, 0x0420), FilterRefusal::PidsOfCarousel);
            EXPECT_EQ(filterRefusalText(FilterRefusal::PidsOfCarousel, 0x0420),
                      "more than 32 PIDs for one carousel, none for PID 0x0420");
        }
        if (when == When::InputRuns)
            continue;
        // Granted, a PID nobody reads and one another carousel reads, but nothing is opened: no
        // filter, no channel, no filter id taken.
        const uint64_t made = dispatch->filtersMade();
        const size_t freeIds = manager.freeSectionFilterIds();
        CarouselSectionWorker* worker = asking(when);
        EXPECT_EQ(worker->openPid(0x0600), 0);
        EXPECT_EQ(worker->openPid(0x0400), 0);
        EXPECT_EQ(dispatch->filtersMade(), made);
        EXPECT_EQ(manager.freeSectionFilterIds(), freeIds);
        EXPECT_FALSE(manager.hasChannel(0x0600));
    }
    // A new input opens PIDs again.
    dispatch->beginInput();
    EXPECT_EQ(carousel()->openPid(0x0600), 0);
    EXPECT_TRUE(manager.hasChannel(0x0600));
    while (manager.freeSectionFilterIds() > 0) {
        others.push_back(sectionFilterOn(uint16_t(0x0800 + others.size())));
        ASSERT_EQ(others.back()->start(), 0);
    }
    EXPECT_EQ(refusal(carousel(), 0x0500), FilterRefusal::NoFilterId);
    dispatch->endInput();
    EXPECT_EQ(refusal(carousel(), 0x0500), FilterRefusal::NoFilterId);
    EXPECT_EQ(refusal(asking(When::Leaving), 0x0500), FilterRefusal::NoFilterId);
    EXPECT_EQ(filterRefusalText(FilterRefusal::NoFilterId, 0x0500), "all 255 section filters in use, none for PID 0x0500");
    for (auto& worker : carousels)
        worker->stop();
}

}  // namespace
}  // namespace orv::test
