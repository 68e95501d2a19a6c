// An aborted scan's carousels are handed nothing more, not even the rest of the section in hand:
// a section that completes a module for every carousel of its PID (16 programs listing one
// carousel) would otherwise hold the end of the scan back by one inflation for each carousel after
// the one at work when the abort came. Each carousel still counts every section it is not handed:
// the part of the input that was read carried it. And a carousel's file of up to 64 MiB is written a chunk at
// a time, the abort looked at between two: a file cut short by it is never left under its name.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/engine/TempFolder.h"
#include "engine/core/common/OutputFile.h"
#include "engine/core/filters/FilterFacility.h"
#include "engine/handlers/carousel/CarouselDispatch.h"
#include "engine/handlers/carousel/CarouselOutputSink.h"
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
    std::atomic<int> dropped{0};
    for (int i = 0; i < 4; ++i) {
        carousels.push_back(std::make_unique<CarouselSectionWorker>(feed.facility(), dispatch));
        carousels.back()->setDroppedListener([&](const DsmccSectionView&) { ++dropped; });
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
    // The first section by the three carousels after the one at work, the two others by all four.
    EXPECT_EQ(dropped.load(), 3 + 2 * 4);
    feed.facility()->setAborting(false);
}

TEST(CarouselAbort, AFileTheAbortCutsShortIsNeverLeftUnderItsName)
{
    constexpr size_t kChunk = CarouselOutputSink::kWriteChunkBytes;
    const std::vector<uint8_t> module(8 * kChunk + 100, 0x5A);
    struct Case {
        const char* name;
        int abortAtLook;  // the look at the abort that finds it (0: none does)
        bool written;
    };
    const Case cases[] = {
        {"aborted before the file", 1, false},
        {"aborted after three chunks", 4, false},
        {"aborted before the last chunk", 9, false},
        {"not aborted", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder out;
        CarouselOutputSink sink(1, nullptr, out.path() + "/carousel", CarouselHooks{});
        int looks = 0;
        sink.setAborting([&] { return ++looks == c.abortAtLook || (c.abortAtLook != 0 && looks > c.abortAtLook); });
        sink.writeModuleFile(0x1A, 3, 5, dsmcc::ByteSpan(module.data(), module.size()));
        looks = 0;
        sink.writeFile("SRG/", "big", dsmcc::ByteSpan(module.data(), module.size()));
        // What the two writes left: each file whole or absent, and no temporary.
        std::map<std::string, uintmax_t> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(out.path())) {
            if (!entry.is_regular_file())
                continue;
            EXPECT_FALSE(isTemporaryFileName(entry.path().filename().string())) << entry.path();
            files[std::filesystem::relative(entry.path(), out.path()).string()] = entry.file_size();
        }
        std::map<std::string, uintmax_t> expected;
        if (c.written)
            expected = {{"carousel/DataCarousel/downloadId.0x1a/modules/module3.ver5.bin", module.size()},
                        {"carousel/ObjectCarousel/SRG/big", module.size()}};
        EXPECT_EQ(files, expected);
        // Cut short by the user, not refused: nothing counted as lost.
        EXPECT_EQ(sink.getRefusedPathCount(), 0u);
        EXPECT_EQ(sink.getFilesNotWrittenCount(), 0u);
    }
}

}  // namespace
}  // namespace orv::test
