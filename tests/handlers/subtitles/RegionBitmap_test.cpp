// Region pixel buffers and their BMP files, byte for byte.

#include "SubtitleFixtures.h"
#include "engine/handlers/subtitles/RegionBitmap.h"

namespace orv::test {
namespace {

uint32_t le32(const std::string& b, size_t at)
{
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}

uint16_t le16(const std::string& b, size_t at)
{
    return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}

std::array<uint8_t, 4> paletteEntry(const std::string& b, size_t i)
{
    return {uint8_t(b[54 + 4 * i]), uint8_t(b[55 + 4 * i]), uint8_t(b[56 + 4 * i]), uint8_t(b[57 + 4 * i])};
}

struct BmpLayout {
    uint32_t width, height, bitsPerPixel, entries, stride;
};

void expectHeader(const std::string& b, const BmpLayout& l)
{
    const uint32_t pixelStart = 54 + 4 * l.entries;
    ASSERT_EQ(b.size(), pixelStart + l.stride * l.height);
    EXPECT_EQ(b.substr(0, 2), "BM");
    EXPECT_EQ(le32(b, 2), b.size());
    EXPECT_EQ(le32(b, 6), 0u);
    EXPECT_EQ(le32(b, 10), pixelStart);
    EXPECT_EQ(le32(b, 14), 40u);
    EXPECT_EQ(le32(b, 18), l.width);
    EXPECT_EQ(le32(b, 22), l.height);
    EXPECT_EQ(le16(b, 26), 1);
    EXPECT_EQ(le16(b, 28), l.bitsPerPixel);
    EXPECT_EQ(le32(b, 30), 0u);
    EXPECT_EQ(le32(b, 34), l.stride * l.height);
    EXPECT_EQ(le32(b, 38), 7874u);
    EXPECT_EQ(le32(b, 42), 7874u);
    EXPECT_EQ(le32(b, 46), 0u);
    EXPECT_EQ(le32(b, 50), 0u);
}

// A 2-bit region 720 pixels wide, with its CLUT's entry 1 redefined, one object drawn: an 8-bit
// BMP, one byte per pixel, rows bottom-up, palette from the CLUT.
TEST(RegionBitmapFile, TwoBitRegionOf720IsAnEightBitBmpWithItsClutPalette)
{
    SubtitleBench bench;
    bench.feed({segmentBytes(0x10, 1, pcsBody(2, 1, {{4, 0, 500}})),
                segmentBytes(0x11, 1, rcsBody(4, 3, 720, 2, 1, 9, {{5, 718, 0}})),
                segmentBytes(0x12, 1, cdsBody(9, 0, {clutEntryFull(1, kFlag2Bit, 81, 240, 90, 0)})),
                segmentBytes(0x13, 1, odsBody(5, 0, twoBitPixels({1, 3}), twoBitPixels({2})))},
               8000000123ULL);
    ASSERT_EQ(bench.bitmapFiles(), std::vector<std::string>{"8000000123_region4(ver3).bmp"});
    const std::string b = SubtitleBench::readText(bench.folder.path() + "/8000000123_region4(ver3).bmp");
    expectHeader(b, {720, 2, 8, 256, 720});
    EXPECT_EQ(paletteEntry(b, 0), (std::array<uint8_t, 4>{0, 0, 0, 0}));        // transparent default
    EXPECT_EQ(paletteEntry(b, 1), (std::array<uint8_t, 4>{0, 0, 254, 0}));      // Y 81, Cr 240, Cb 90
    EXPECT_EQ(paletteEntry(b, 3), (std::array<uint8_t, 4>{130, 130, 130, 0}));  // default grey
    EXPECT_EQ(paletteEntry(b, 4), (std::array<uint8_t, 4>{0, 135, 0, 0}));      // never set: (0, 0, 0, 0) converted
    const size_t pixels = 54 + 4 * 256;
    // The file's first row is the region's bottom line (the bottom field: one pixel 2 at 718).
    EXPECT_EQ(uint8_t(b[pixels + 718]), 2);
    EXPECT_EQ(uint8_t(b[pixels + 719]), 0);
    EXPECT_EQ(uint8_t(b[pixels + 720 + 718]), 1);
    EXPECT_EQ(uint8_t(b[pixels + 720 + 719]), 3);
    EXPECT_EQ(std::count(b.begin() + long(pixels), b.end(), '\0'), 720 * 2 - 3);
}

// Without a CLUT definition the region's CLUT keeps the default contents.
TEST(RegionBitmapFile, ARegionWithoutClutDefinitionUsesTheDefaultClut)
{
    SubtitleBench bench;
    bench.feed({segmentBytes(0x10, 1, pcsBody(0, 1, {{0, 0, 0}})), segmentBytes(0x11, 1, rcsBody(0, 0, 4, 2, 1, 0, {{5, 0, 0}})),
                segmentBytes(0x13, 1, odsBody(5, 0, twoBitPixels({1}), {}))});
    const std::string b = bench.bitmap("900000_region0(ver0).bmp");
    expectHeader(b, {4, 2, 8, 256, 4});
    EXPECT_EQ(paletteEntry(b, 0), (std::array<uint8_t, 4>{0, 0, 0, 0}));
    EXPECT_EQ(paletteEntry(b, 1), (std::array<uint8_t, 4>{255, 255, 255, 0}));
    EXPECT_EQ(paletteEntry(b, 2), (std::array<uint8_t, 4>{0, 0, 0, 0}));
    EXPECT_EQ(paletteEntry(b, 3), (std::array<uint8_t, 4>{130, 130, 130, 0}));
}

TEST(RegionBitmapFile, FourBitRegionOf13HasAStrideOf8)
{
    RegionBitmapWriter writer(13, 2, 4, nullptr);
    RegionBitmap& bitmap = *writer.getBitmap();
    bitmap.setPosition(0, 0);
    bitmap.startTopField();
    bitmap.putPixels(0xA, 13);
    writer.setPalette(0, defaultClut4Bit().data(), 16);
    const std::string b = writer.encode();
    expectHeader(b, {13, 2, 4, 16, 8});
    const size_t pixels = 54 + 4 * 16;
    // Bottom row (y 1) first: all 0; then y 0: 13 nibbles of 0xA, the 14th nibble and the pad 0.
    EXPECT_EQ(b.substr(pixels, 8), std::string(8, '\0'));
    EXPECT_EQ(b.substr(pixels + 8, 8), std::string("\xAA\xAA\xAA\xAA\xAA\xAA\xA0\x00", 8));
    EXPECT_EQ(paletteEntry(b, 1), (std::array<uint8_t, 4>{0, 0, 255, 0}));  // default red
}

// The last pixels of a row whose width is not a whole number of bytes stay on that row.
TEST(RegionBitmapFile, WidthsThatDoNotFillTheirLastByteKeepTheirPixelsOnTheirRow)
{
    for (uint16_t width : {uint16_t(13), uint16_t(719)}) {
        for (unsigned depth : {2u, 4u}) {
            SCOPED_TRACE(std::to_string(width) + " pixels of " + std::to_string(depth) + " bits");
            RecordingViolationSink sink;
            SubtitleReport report("/nonexistent-folder", &sink, 1, "eng");
            auto bitmap = RegionBitmap::create(width, 3, depth, &report);
            ASSERT_EQ(bitmap->rowBytes(), (size_t(width) * depth + 7) / 8);
            bitmap->setPosition(0, 1);
            bitmap->putPixels(3, width);
            EXPECT_EQ(bitmap->pixelAt(width - 1, 1), 3);
            for (unsigned x = 0; x < width; ++x) {
                ASSERT_EQ(bitmap->pixelAt(x, 0), 0);
                ASSERT_EQ(bitmap->pixelAt(x, 2), 0);
            }
            EXPECT_TRUE(sink.rows().empty());
        }
    }
}

// An object whose origin lies outside the region: every run into the buffer is dropped until the
// region is configured again, and the decode error is reported once.
TEST(RegionBitmapFile, AnObjectOutsideTheRegionSetsTheOverflowUntilTheRegionIsConfiguredAgain)
{
    const struct {
        const char* name;
        uint16_t x;
        uint16_t y;
    } cases[] = {{"below", 0, 2}, {"right of it", 8, 0}, {"far right", 4095, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SubtitleBench bench;
        bench.feed({segmentBytes(0x10, 1, pcsBody(0, 1, {{0, 0, 0}})),
                    segmentBytes(0x11, 1, rcsBody(0, 0, 8, 2, 1, 0, {{5, c.x, c.y}, {6, 0, 0}})),
                    segmentBytes(0x13, 1, odsBody(5, 0, twoBitPixels({1}), {})),
                    segmentBytes(0x13, 1, odsBody(6, 0, twoBitPixels({2}), {}))});
        RegionBitmap* bitmap = bench.handler.page().findRegion(0)->getWriter()->getBitmap();
        EXPECT_TRUE(bitmap->overflowed());
        EXPECT_EQ(bitmap->pixelAt(0, 0), 0);  // object 6 dropped too
        const auto rows = bench.sink.rows();
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].ruleId, "Subtitle.DecodeError");
        EXPECT_EQ(rows[0].text,
                  "Program 7 (eng) DVB subtitles PID (0x0157) graphical object decodes exceed rectangle position");

        bench.feed({segmentBytes(0x10, 1, pcsBody(1, 2)), segmentBytes(0x11, 1, rcsBody(0, 0, 8, 2, 1, 0, {{6, 0, 0}})),
                    segmentBytes(0x13, 1, odsBody(6, 0, twoBitPixels({2}), {}))});
        bitmap = bench.handler.page().findRegion(0)->getWriter()->getBitmap();
        EXPECT_FALSE(bitmap->overflowed());
        EXPECT_EQ(bitmap->pixelAt(0, 0), 2);
        EXPECT_EQ(bench.sink.rows().size(), 1u);
    }
}

TEST(RegionBitmapFile, ARunPastTheRightEdgeIsDroppedAndReported)
{
    RecordingViolationSink sink;
    SubtitleReport report("/nonexistent-folder", &sink, 1, "eng");
    auto bitmap = RegionBitmap::create(8, 2, 2, &report);
    bitmap->setPosition(5, 0);
    bitmap->putPixels(1, 2);
    bitmap->putPixels(2, 2);  // would need x 7 and 8
    bitmap->putPixels(3, 1);
    EXPECT_EQ(bitmap->pixelAt(5, 0), 1);
    EXPECT_EQ(bitmap->pixelAt(6, 0), 1);
    EXPECT_EQ(bitmap->pixelAt(7, 0), 3);
    EXPECT_FALSE(bitmap->overflowed());
    EXPECT_EQ(report.counts().objectsOutsideRegion, 1u);
}

// nextLine past the height moves nothing: later runs use the room left on the line already written.
TEST(RegionBitmapFile, NextLinePastTheHeightMovesNothing)
{
    auto bitmap = RegionBitmap::create(4, 3, 4, nullptr);
    bitmap->setPosition(0, 0);
    bitmap->startTopField();
    bitmap->putPixels(1, 2);
    EXPECT_EQ(bitmap->nextLine(), 0);  // line 2
    bitmap->putPixels(2, 2);
    EXPECT_EQ(bitmap->nextLine(), -1);  // line 4 does not exist
    bitmap->putPixels(3, 2);
    bitmap->putPixels(4, 1);  // no room left: dropped
    EXPECT_EQ(bitmap->pixelAt(0, 2), 2);
    EXPECT_EQ(bitmap->pixelAt(2, 2), 3);
    EXPECT_EQ(bitmap->pixelAt(3, 2), 3);
    EXPECT_EQ(bitmap->pixelAt(0, 1), 0);
    EXPECT_FALSE(bitmap->overflowed());
}

TEST(RegionBitmapFile, NoBufferBeyondTheLimitsOrForAnInvalidDepth)
{
    EXPECT_EQ(RegionBitmap::create(1921, 10, 2, nullptr), nullptr);
    EXPECT_EQ(RegionBitmap::create(10, 1081, 4, nullptr), nullptr);
    EXPECT_EQ(RegionBitmap::create(10, 10, 3, nullptr), nullptr);
    EXPECT_EQ(RegionBitmap::create(0, 10, 2, nullptr), nullptr);
    auto eight = RegionBitmap::create(1920, 1080, 8, nullptr);
    ASSERT_NE(eight, nullptr);
    eight->setPosition(0, 0);
    eight->putPixels(7, 100);  // 8-bit regions keep a zero buffer
    EXPECT_EQ(eight->pixelAt(0, 0), 0);
}

}  // namespace
}  // namespace orv::test
