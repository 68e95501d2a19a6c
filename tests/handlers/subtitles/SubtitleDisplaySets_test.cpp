// Region bitmaps are written once per display set, when it ends, showing what the display set drew;
// a region's pixels take memory only once drawn into; the scan's subtitle budget bounds the memory
// and the bitmaps, and what it refuses is counted and reported once per scan.

#include "SubtitleFixtures.h"

namespace orv::test::display_sets {
namespace {

constexpr uint16_t kPage = SubtitleBench::kCompositionPage;
constexpr uint64_t kPts = 900000;
constexpr size_t kFourBitFullHd = 960 * 1080;  // pixel bytes of a 1920 x 1080 4-bit region

Bytes pcs(uint8_t version, uint8_t state, const std::vector<RegionPlacement>& regions = {})
{
    return segmentBytes(0x10, kPage, pcsBody(version, state, regions));
}

Bytes rcs(uint8_t regionId, const std::vector<ObjectPlacement>& objects, uint16_t width = 16, uint16_t height = 4,
          uint8_t depthCode = 1)
{
    return segmentBytes(0x11, kPage, rcsBody(regionId, 0, width, height, depthCode, 0, objects));
}

Bytes ods(uint16_t objectId, const std::vector<uint8_t>& codes)
{
    return segmentBytes(0x13, kPage, odsBody(objectId, 0, twoBitPixels(codes), {}));
}

Bytes eds()
{
    return segmentBytes(0x80, kPage, {});
}

// The region bitmaps in the bench's folder now, without ending the input.
std::vector<std::string> bitmapsSoFar(const SubtitleBench& bench)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(bench.folder.path()))
        if (entry.path().extension() == ".bmp")
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

uint8_t pixel(SubtitleBench& bench, uint8_t regionId, unsigned x, unsigned y)
{
    return bench.handler.page().findRegion(regionId)->getWriter()->getBitmap()->pixelAt(x, y);
}

// Many objects drawn into two regions over two PES packets of one display set: nothing is written
// until the display set ends, then each region once, with every object in it.
TEST(SubtitleDisplaySets, EachRegionIsWrittenOnceWhenItsDisplaySetEnds)
{
    struct Case {
        const char* name;
        std::function<void(SubtitleBench&)> end;
    };
    const Case cases[] = {
        {"end of display set", [](SubtitleBench& b) { b.feed({eds()}, kPts); }},
        {"the next page composition", [](SubtitleBench& b) { b.feed({pcs(1, 0)}, kPts + 90000); }},
        {"a segment of another PTS",
         [](SubtitleBench& b) { b.feed({segmentBytes(0x14, kPage, ddsBody(0, false))}, kPts + 90000); }},
        {"the end of the input", [](SubtitleBench& b) { b.handler.stop(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SubtitleBudget budget;
        SubtitleBench bench(&budget);
        std::vector<Bytes> segments = {pcs(0, SubtitlePageComposition::kAcquisitionPoint, {{0, 0, 0}, {1, 0, 8}}),
                                       rcs(0, {{5, 0, 0}, {6, 8, 1}}), rcs(1, {{6, 0, 0}})};
        for (int i = 0; i < 50; ++i)
            segments.push_back(ods(5, {1, 2, 3}));
        bench.feed(segments, kPts);
        bench.feed({ods(6, {3, 3})}, kPts);
        EXPECT_TRUE(bitmapsSoFar(bench).empty());
        EXPECT_EQ(budget.bitmapFiles(), 0u);

        c.end(bench);
        EXPECT_EQ(bitmapsSoFar(bench),
                  (std::vector<std::string>{"900000_region0(ver0).bmp", "900000_region1(ver0).bmp"}));
        EXPECT_EQ(budget.bitmapFiles(), 2u) << "one write per region";
        EXPECT_EQ(pixel(bench, 0, 2, 0), 3);  // object 5
        EXPECT_EQ(pixel(bench, 0, 9, 1), 3);  // object 6
        EXPECT_EQ(SubtitleBench::readText(bench.folder.path() + "/900000_region0(ver0).bmp"),
                  bench.handler.page().findRegion(0)->getWriter()->encode());
        bench.handler.stop();
        EXPECT_EQ(budget.bitmapFiles(), 2u) << "nothing is left to write at the end";
    }
}

TEST(SubtitleDisplaySets, ARegionTakesPixelMemoryOnlyOnceDrawnAndUntilConfiguredAgain)
{
    SubtitleBudget budget;
    SubtitleBench bench(&budget);
    std::vector<Bytes> segments = {pcs(0, SubtitlePageComposition::kAcquisitionPoint)};
    for (int r = 0; r < 256; ++r)
        segments.push_back(rcs(uint8_t(r), {{uint16_t(r == 3 ? 5 : 9), 0, 0}}, 1920, 1080, 2));
    bench.feed(segments);
    EXPECT_EQ(budget.regionBytes(), 0u) << "256 full-HD regions, none drawn";

    bench.feed({ods(5, {1, 2, 3}), eds()});
    EXPECT_EQ(budget.regionBytes(), kFourBitFullHd);
    EXPECT_EQ(bench.handler.page().regionBytes(), kFourBitFullHd);

    bench.feed({pcs(1, SubtitlePageComposition::kModeChange), rcs(3, {{5, 0, 0}}, 16, 4, 1)}, kPts + 90000);
    EXPECT_EQ(budget.regionBytes(), 0u) << "the new buffer is not drawn yet";
}

// Two handlers share the scan's budget: a page holds at most its share, the scan at most its own;
// a region refused its memory is not drawn (and counted once), and the first refusal of the scan is
// one row.
TEST(SubtitleDisplaySets, RegionMemoryIsBoundedPerPageAndPerScan)
{
    SubtitleLimits limits;
    limits.pageRegionBytes = kFourBitFullHd * 5 / 2;  // two regions
    limits.regionBytes = kFourBitFullHd * 3;          // three regions
    SubtitleBudget budget(limits);
    SubtitleBench first(&budget);
    SubtitleBench second(&budget);
    for (SubtitleBench* bench : {&first, &second}) {
        std::vector<Bytes> segments = {pcs(0, SubtitlePageComposition::kAcquisitionPoint)};
        for (uint8_t r = 0; r < 4; ++r)
            segments.push_back(rcs(r, {{5, 0, 0}}, 1920, 1080, 2));
        segments.push_back(ods(5, {1, 2, 3}));
        segments.push_back(eds());
        bench->feed(segments);
        bench->feed({pcs(1, 0), ods(5, {1}), eds()}, kPts + 90000);
    }
    EXPECT_EQ(first.handler.getUndrawnRegionCount(), 2u) << "the page's share";
    EXPECT_EQ(second.handler.getUndrawnRegionCount(), 3u) << "what the first page left of the scan's";
    EXPECT_EQ(budget.regionBytes(), 3 * kFourBitFullHd);
    EXPECT_EQ(first.bitmapFiles(), (std::vector<std::string>{"900000_region0(ver0).bmp", "900000_region1(ver0).bmp",
                                                              "990000_region0(ver0).bmp", "990000_region1(ver0).bmp"}));
    EXPECT_EQ(second.bitmapFiles(), (std::vector<std::string>{"900000_region0(ver0).bmp", "990000_region0(ver0).bmp"}));
    const auto rows = first.sink.rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].ruleId, "Subtitle.MemoryLimit");
    EXPECT_EQ(rows[0].severity, 1);
    EXPECT_EQ(rows[0].text, "Program 7 (eng) DVB subtitles PID (0x0157) regions not drawn: the subtitle region memory "
                            "limit (2531 KiB per page, 3037 KiB per scan) was reached");
    EXPECT_TRUE(second.sink.rows().empty());
}

// Display set after display set redraws a region: past the scan's bytes or files the bitmaps are
// not written, each one counted, the first reported.
TEST(SubtitleDisplaySets, BitmapsPastTheScansOutputLimitAreNotWrittenButCounted)
{
    constexpr uint64_t kBitmapBytes = 54 + 4 * 256 + 16 * 4;  // a 16 x 4 2-bit region
    struct Case {
        const char* name;
        uint64_t bytes;
        uint32_t files;
        const char* text;
    };
    const Case cases[] = {
        {"bytes", 3 * kBitmapBytes + kBitmapBytes / 2, 100,
         "Program 7 (eng) DVB subtitles PID (0x0157) region bitmaps not written: the scan's subtitle output limit (3 "
         "KiB, 100 files) was reached"},
        {"files", 1 << 20, 3,
         "Program 7 (eng) DVB subtitles PID (0x0157) region bitmaps not written: the scan's subtitle output limit "
         "(1024 KiB, 3 files) was reached"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SubtitleLimits limits;
        limits.bitmapBytes = c.bytes;
        limits.bitmapFiles = c.files;
        SubtitleBudget budget(limits);
        SubtitleBench bench(&budget);
        bench.feed({pcs(0, SubtitlePageComposition::kAcquisitionPoint, {{0, 0, 0}}), rcs(0, {{5, 0, 0}})});
        for (uint64_t set = 0; set < 5; ++set)
            bench.feed({pcs(uint8_t(set + 1), 0), ods(5, {1, 2}), eds()}, kPts + set * 90000);
        EXPECT_EQ(bench.bitmapFiles().size(), 3u);
        EXPECT_EQ(bench.handler.getRefusedBitmapCount(), 2u);
        EXPECT_EQ(budget.bitmapBytes(), 3 * kBitmapBytes);
        const auto rows = bench.sink.rows();
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].ruleId, "Subtitle.OutputLimit");
        EXPECT_EQ(rows[0].text, c.text);
    }
}

// An aborted scan: what the display set drew is dropped, at its end and at the end of the input.
TEST(SubtitleDisplaySets, AnAbortedScanWritesNoMoreBitmaps)
{
    SubtitleBudget budget;
    SubtitleBench bench(&budget);
    bool aborting = false;
    bench.handler.page().setCancelled([&aborting] { return aborting; });
    bench.feed({pcs(0, SubtitlePageComposition::kAcquisitionPoint, {{0, 0, 0}}), rcs(0, {{5, 0, 0}}), ods(5, {1})});
    aborting = true;
    bench.feed({eds()});
    bench.feed({ods(5, {2})}, kPts + 90000);
    EXPECT_TRUE(bench.bitmapFiles().empty());
    EXPECT_EQ(budget.bitmapFiles(), 0u);
}

}  // namespace
}  // namespace orv::test::display_sets
