// The display model the segments build: when a page starts, what a page or region composition
// changes in each page state, and how objects reach their regions.

#include "SubtitleFixtures.h"

namespace orv::test {
namespace {

// Feeds hand-built segments to a handler on the test's thread, then reads the page model it leaves
// behind: page state and version, region positions, object lists and single pixels. The small
// builders put their segments on the composition page unless a test asks for the ancillary one.
// Within a packet the order matters: the page composition comes first, then the region
// compositions, then the object data that is drawn into them. Tests that also look at bitmap files
// do so last, because listing the files stops the handler.
constexpr uint16_t kPage = SubtitleBench::kCompositionPage;

Bytes pcs(uint8_t version, uint8_t state, const std::vector<RegionPlacement>& regions = {})
{
    return segmentBytes(0x10, kPage, pcsBody(version, state, regions));
}

// The defaults give a 16x4 region of depth code 1 using CLUT 0, large enough for the three pixels
// of object 5 at the offsets used below.
Bytes rcs(uint8_t regionId, uint8_t version, const std::vector<ObjectPlacement>& objects, uint16_t width = 16,
          uint16_t height = 4, uint8_t depthCode = 1)
{
    return segmentBytes(0x11, kPage, rcsBody(regionId, version, width, height, depthCode, 0, objects));
}

// Object 5: a top field line of three pixels 1, 2, 3; the bottom field from the same data.
Bytes object5(uint8_t version = 0, uint16_t page = kPage)
{
    return segmentBytes(0x13, page, odsBody(5, version, twoBitPixels({1, 2, 3}), {}));
}

// Returns 0xEE when the region, its writer or its bitmap is missing. The pixel codes drawn here
// are 0 to 3, so a missing buffer can't be mistaken for an empty pixel, which reads 0.
uint8_t pixel(SubtitleBench& bench, uint8_t regionId, unsigned x, unsigned y)
{
    SubtitleRegion* region = bench.handler.page().findRegion(regionId);
    if (region == nullptr || region->getWriter() == nullptr || region->getWriter()->getBitmap() == nullptr)
        return 0xEE;
    return region->getWriter()->getBitmap()->pixelAt(x, y);
}

// The composition is counted as received but starts no page, and the region, CLUT and object that
// follow in the same packet leave nothing behind either.
TEST(SubtitlePage, ANormalCaseBeforeAnyAcquisitionPointLeavesThePageEmpty)
{
    SubtitleBench bench;
    bench.feed({pcs(0, SubtitlePageComposition::kNormalCase, {{0, 0, 0}}), rcs(0, 0, {{5, 0, 0}}),
                segmentBytes(0x12, kPage, cdsBody(0, 0, {clutEntryFull(1, kFlag2Bit, 200, 100, 100, 0)})), object5()});
    EXPECT_EQ(bench.handler.getPageCompositionCount(), 1u);
    EXPECT_EQ(bench.handler.getPageStartCount(), 0u);
    EXPECT_EQ(bench.handler.page().getCurrentPageComposition(), nullptr);
    EXPECT_EQ(bench.handler.page().findRegion(0), nullptr);
    EXPECT_EQ(bench.handler.page().findClut(0), nullptr);
    EXPECT_TRUE(bench.bitmapFiles().empty());
}

TEST(SubtitlePage, AnAcquisitionPointStartsThePageAndPlacesItsRegions)
{
    // Both states must start a page. A new bench for each pass keeps the start count at 1 and the
    // model empty beforehand.
    for (uint8_t state : {SubtitlePageComposition::kAcquisitionPoint, SubtitlePageComposition::kModeChange}) {
        SCOPED_TRACE(int(state));
        SubtitleBench bench;
        bench.feed({pcs(3, state, {{0, 100, 400}, {7, 120, 480}})});
        EXPECT_EQ(bench.handler.getPageStartCount(), 1u);
        SubtitlePageComposition* composition = bench.handler.page().getCurrentPageComposition();
        ASSERT_NE(composition, nullptr);
        EXPECT_EQ(composition->getVersion(), 3);
        EXPECT_EQ(composition->getPts(), 900000u);
        EXPECT_EQ(composition->getTimeout(), 5u);
        SubtitleRegion* region = bench.handler.page().findRegion(7);
        ASSERT_NE(region, nullptr);
        EXPECT_EQ(region->getHorizontalAddress(), 120);
        EXPECT_EQ(region->getVerticalAddress(), 480);
    }
}

TEST(SubtitlePage, TheSameVersionOnlyUpdatesTheState)
{
    SubtitleBench bench;
    bench.feed({pcs(3, SubtitlePageComposition::kAcquisitionPoint, {{0, 100, 400}})});
    // Version 3 again, so the list with region 0 at (1, 1) and the new region 9 is ignored, while
    // the state still moves to the normal case.
    bench.feed({pcs(3, SubtitlePageComposition::kNormalCase, {{0, 1, 1}, {9, 2, 2}})});
    EXPECT_EQ(bench.handler.getPageCompositionCount(), 2u);
    EXPECT_EQ(bench.handler.getPageStartCount(), 1u);
    EXPECT_EQ(bench.handler.page().getCurrentPageComposition()->getState(), SubtitlePageComposition::kNormalCase);
    EXPECT_EQ(bench.handler.page().findRegion(9), nullptr);
    EXPECT_EQ(bench.handler.page().findRegion(0)->getHorizontalAddress(), 100);

    // The same entry for region 9 is accepted once the version goes from 3 to 4, which shows that
    // the version held it back and not the normal case.
    bench.feed({pcs(4, SubtitlePageComposition::kNormalCase, {{9, 2, 2}})});
    ASSERT_NE(bench.handler.page().findRegion(9), nullptr);
}

TEST(SubtitlePage, AModeChangeGivesTheRegionANewEmptyBuffer)
{
    SubtitleBench bench;
    // Placed at (2, 1), the codes 1, 2, 3 land on x = 2, 3, 4 of row 1, and the bottom field
    // repeats them on row 2.
    bench.feed({pcs(0, SubtitlePageComposition::kAcquisitionPoint, {{0, 0, 0}}), rcs(0, 0, {{5, 2, 1}}), object5()});
    EXPECT_EQ(pixel(bench, 0, 2, 1), 1);
    EXPECT_EQ(pixel(bench, 0, 4, 1), 3);
    EXPECT_EQ(pixel(bench, 0, 3, 2), 2);  // bottom field, from the top field's data

    // The region composition repeats version 0 and object 5 is not sent again. Reading 0 and not
    // 0xEE proves that a buffer exists and that the old pixels are gone.
    bench.feed({pcs(1, SubtitlePageComposition::kModeChange), rcs(0, 0, {{5, 2, 1}})});
    EXPECT_EQ(pixel(bench, 0, 2, 1), 0);
    EXPECT_EQ(pixel(bench, 0, 3, 2), 0);
}

TEST(SubtitlePage, ANewVersionInNormalCaseReplacesTheObjectsAndKeepsThePixels)
{
    SubtitleBench bench;
    bench.feed({pcs(0, SubtitlePageComposition::kAcquisitionPoint, {{0, 0, 0}}), rcs(0, 0, {{5, 2, 1}}), object5()});
    bench.feed({pcs(1, SubtitlePageComposition::kNormalCase)});

    // The same version changes nothing.
    bench.feed({rcs(0, 0, {{6, 0, 0}}, 8, 2)});
    // The pointer is kept across the next feed, so the checks after it rely on the region being
    // updated in place.
    SubtitleRegion* region = bench.handler.page().findRegion(0);
    EXPECT_TRUE(region->hasObject(5));
    EXPECT_FALSE(region->hasObject(6));

    // Version 1 swaps object 5 for object 6 but asks in vain for 8x2: the region stays 16 wide,
    // and the pixel object 5 drew at (2, 1) survives its removal from the list.
    bench.feed({rcs(0, 1, {{6, 0, 0}}, 8, 2)});
    EXPECT_FALSE(region->hasObject(5));
    EXPECT_TRUE(region->hasObject(6));
    EXPECT_EQ(region->getVersion(), 1);
    EXPECT_EQ(region->getWidth(), 16);  // not reconfigured
    EXPECT_EQ(pixel(bench, 0, 2, 1), 1);
}

TEST(SubtitlePage, ANinthObjectIsDropped)
{
    SubtitleBench bench;
    std::vector<ObjectPlacement> objects;
    // Each object's x equals its id, so an entry read from the wrong offset shows up as a wrong
    // position. Object 2 has type 1 and therefore a longer entry than the others.
    for (uint16_t id = 1; id <= 9; ++id)
        objects.push_back({id, uint16_t(id), 0, uint8_t(id == 2 ? 1 : 0)});
    bench.feed({pcs(0, SubtitlePageComposition::kAcquisitionPoint, {{0, 0, 0}}), rcs(0, 0, objects)});
    SubtitleRegion* region = bench.handler.page().findRegion(0);
    EXPECT_EQ(region->objectCount(), 8u);
    EXPECT_TRUE(region->hasObject(8));
    EXPECT_FALSE(region->hasObject(9));
    // Object 2 is a character object with its two pixel codes; the entries after it stay aligned.
    EXPECT_EQ(region->findObject(3)->horizontalPosition, 3);
}

// An object reaches every region that lists it, also from the ancillary page; a region
// composition of the ancillary page is not applied.
TEST(SubtitlePage, ObjectsOfTheAncillaryPageAreDrawnIntoEveryRegionThatListsThem)
{
    SubtitleBench bench;
    // Region 2 is described only on the ancillary page and must not appear. Regions 0 and 1 both
    // list object 5, at (0, 0) and (4, 2).
    bench.feed({pcs(0, SubtitlePageComposition::kAcquisitionPoint, {{0, 0, 0}, {1, 0, 100}}), rcs(0, 0, {{5, 0, 0}}),
                rcs(1, 0, {{5, 4, 2}}), segmentBytes(0x11, SubtitleBench::kAncillaryPage, rcsBody(2, 0, 8, 2, 1, 0))});
    EXPECT_EQ(bench.handler.page().findRegion(2), nullptr);
    // The object data comes once, in a later packet, and its first pixel must turn up at both
    // placements.
    bench.feed({object5(0, SubtitleBench::kAncillaryPage)});
    EXPECT_EQ(pixel(bench, 0, 0, 0), 1);
    EXPECT_EQ(pixel(bench, 1, 4, 2), 1);
    // File names are built from the PTS, the region id and the region version, and the list is
    // sorted, so the order is fixed.
    EXPECT_EQ(bench.bitmapFiles(), (std::vector<std::string>{"900000_region0(ver0).bmp", "900000_region1(ver0).bmp"}));
}

}  // namespace
}  // namespace orv::test
