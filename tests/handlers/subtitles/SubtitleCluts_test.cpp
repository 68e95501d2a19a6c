// CLUTs (default contents, CLUT definition entries) and the pixel data of objects (the three code
// strings, map tables, fields, field lengths that claim more than the segment holds).

#include <tuple>

#include "SubtitleFixtures.h"
#include "engine/handlers/subtitles/PixelDataDecoder.h"
#include "engine/handlers/subtitles/RegionBitmap.h"

namespace orv::test {
namespace {

using Colour = std::array<uint8_t, 4>;

// The expected colours are full-range YCbCr plus a transparency T, where 0 is opaque and 255 is
// invisible. Red (255, 0, 0) gives Y = 0.299 * 255 = 76, Cb = 128 - 0.169 * 255 = 85, and Cr = 128
// + 0.5 * 255, held at 255.
TEST(SubtitleClut, DefaultTablesAreTheStandardsConvertedToYCbCr)
{
    const auto& two = defaultClut2Bit();
    EXPECT_EQ(two[0], (Colour{0, 128, 128, 255}));
    EXPECT_EQ(two[1], (Colour{255, 128, 128, 0}));
    EXPECT_EQ(two[2], (Colour{0, 128, 128, 0}));
    EXPECT_EQ(two[3], (Colour{128, 128, 128, 0}));

    const auto& four = defaultClut4Bit();
    // Only T is checked for entry 0, so the test leaves the colour of the invisible entry open.
    EXPECT_EQ(four[0][3], 255);
    EXPECT_EQ(four[1], (Colour{76, 85, 255, 0}));   // red
    EXPECT_EQ(four[7], (Colour{255, 128, 128, 0}));  // white
    EXPECT_EQ(four[8], (Colour{0, 128, 128, 0}));    // black
    // Half intensity is 128 here: Y = 0.299 * 128 = 38, Cb = 128 - 0.169 * 128 = 106, Cr = 128 +
    // 64 = 192.
    EXPECT_EQ(four[9], (Colour{38, 106, 192, 0}));   // half red

    // In the 256-entry table, bits 3 and 7 of the index choose the formula and the other six bits
    // add shares of red, green and blue. The indexes below cover all four combinations of those
    // two bits.
    const auto& eight = defaultClut8Bit();
    EXPECT_EQ(eight[0][3], 255);
    EXPECT_EQ(eight[0x01], (Colour{76, 85, 255, 191}));     // full red, 75 % transparent
    EXPECT_EQ(eight[0x08], (Colour{0, 128, 128, 128}));     // black, 50 % transparent
    EXPECT_EQ(eight[0x77], (Colour{255, 128, 128, 0}));     // 33.3 % + 66.7 % white
    EXPECT_EQ(eight[0x80], (Colour{128, 128, 128, 0}));     // 50 % grey
    EXPECT_EQ(eight[0xF7], (Colour{255, 128, 128, 0}));     // 50 % + 16.7 % + 33.3 % white
    EXPECT_EQ(eight[0xFF], (Colour{128, 128, 128, 0}));     // 16.7 % + 33.3 % on every colour
}

Bytes pageWithRegion()
{
    return segmentBytes(0x10, 1, pcsBody(0, 1, {{0, 0, 0}}));
}

TEST(SubtitleClut, DefinitionEntriesGoIntoOneTableWidenedAndWithTheTransparencyRule)
{
    SubtitleBench bench;
    // The region's last argument names CLUT 3 and must arrive before the definition: a CLUT that
    // no region names is not created, as the CLUT 4 case at the end shows.
    bench.feed({pageWithRegion(), segmentBytes(0x11, 1, rcsBody(0, 0, 8, 2, 2, 3))});
    // The entry helpers take Y, Cr, Cb, T, while the tables hold Y, Cb, Cr, T, so the two middle
    // values change places. Entries 2 and 6 set two flags each, yet only the smaller of the two
    // tables takes them. Entry 16 is one past the last index of a 16-entry table.
    bench.feed({segmentBytes(0x12, 1,
                             cdsBody(3, 1,
                                     {clutEntryFull(2, kFlag2Bit | kFlag4Bit, 200, 90, 80, 10),
                                      clutEntryShort(5, kFlag4Bit, 0x3F, 0xA, 0x5, 2),
                                      clutEntryShort(6, kFlag4Bit | kFlag8Bit, 0, 0xF, 0xF, 0),
                                      clutEntryFull(200, kFlag8Bit, 50, 60, 70, 80),
                                      clutEntryFull(9, 0, 1, 2, 3, 4),
                                      clutEntryFull(16, kFlag4Bit, 1, 2, 3, 4)}))});
    const SubtitleClut* clut = bench.handler.page().findClut(3);
    ASSERT_NE(clut, nullptr);
    EXPECT_EQ(clut->getVersion(), 1);
    EXPECT_EQ(clut->table2Bit()[2], (Colour{200, 80, 90, 10}));  // Y, Cb, Cr, T
    EXPECT_EQ(clut->table4Bit()[2], defaultClut4Bit()[2]);       // only the 4-entry table changed
    // A short entry has 6, 4, 4 and 2 bits, each shifted to the top of its byte: 0x3F << 2 = 0xFC,
    // Cb 0x5 << 4 = 0x50, Cr 0xA << 4 = 0xA0, T 2 << 6 = 0x80.
    EXPECT_EQ(clut->table4Bit()[5], (Colour{0xFC, 0x50, 0xA0, 0x80}));
    // Y 0 overrides the rest of the entry: the Cr and Cb of 0xF and the T of 0 that were sent are
    // all replaced.
    EXPECT_EQ(clut->table4Bit()[6], (Colour{16, 0, 0, 255}));    // Y 0: fully transparent
    EXPECT_EQ(clut->table8Bit()[6], defaultClut8Bit()[6]);
    EXPECT_EQ(clut->table8Bit()[200], (Colour{50, 70, 60, 80}));
    EXPECT_EQ(clut->table8Bit()[9], defaultClut8Bit()[9]);       // no flag: not stored
    // The region is 4-bit, so the 2 comes from the definition's entry for the 2-bit table.
    EXPECT_EQ(bench.handler.getClutDepth(), 2);

    // The same version again, or a CLUT that no configured region names: no effect.
    bench.feed({segmentBytes(0x12, 1, cdsBody(3, 1, {clutEntryFull(2, kFlag2Bit, 16, 16, 16, 16)})),
                segmentBytes(0x12, 1, cdsBody(4, 0, {clutEntryFull(2, kFlag2Bit, 16, 16, 16, 16)}))});
    // The pointer was taken before the second feed, so this also needs the page to keep the same
    // CLUT object when it ignores a repeated version.
    EXPECT_EQ(clut->table2Bit()[2], (Colour{200, 80, 90, 10}));
    EXPECT_EQ(bench.handler.page().findClut(4), nullptr);
}

// Region depth code 3 counts as 8 and code 2 as 4; with nothing fed the result is 0.
TEST(SubtitleClut, DepthClassIsTheSmallestCounted)
{
    SubtitleBench eightOnly;
    eightOnly.feed({pageWithRegion(), segmentBytes(0x11, 1, rcsBody(0, 0, 8, 2, 3, 0))});
    EXPECT_EQ(eightOnly.handler.getClutDepth(), 8);
    SubtitleBench four;
    four.feed({pageWithRegion(), segmentBytes(0x11, 1, rcsBody(0, 0, 8, 2, 2, 0))});
    EXPECT_EQ(four.handler.getClutDepth(), 4);
    SubtitleBench none;
    EXPECT_EQ(none.handler.getClutDepth(), 0);
}

// One row of the code string tables: the bits of one code (after the data_type byte), then the
// string's end code, and the runs it gives.
using Run = std::pair<uint8_t, unsigned>;

struct CodeCase {
    const char* name;
    std::vector<std::pair<uint32_t, unsigned>> bits;  // (value, width)
    std::vector<Run> runs;
};

// Packs the codes into bytes and collects what the decoder passes to its callback. Runs are kept
// as reported, not expanded to pixels, so a run split in two would fail the comparison. A kind
// other than 2 or 4 means 8-bit.
std::vector<Run> decodeString(int kind, const std::vector<std::pair<uint32_t, unsigned>>& bits)
{
    BitWriter w;
    for (const auto& [value, width] : bits)
        w.put(value, width);
    BitReader r(w.bytes());
    std::vector<Run> runs;
    const auto put = [&runs](uint8_t code, unsigned count) { runs.emplace_back(code, count); };
    if (kind == 2)
        decode2BitString(r, put);
    else if (kind == 4)
        decode4BitString(r, put);
    else
        decode8BitString(r, put);
    return runs;
}

TEST(SubtitlePixelCodes, TwoBitStringRows)
{
    const std::pair<uint32_t, unsigned> end = {0, 6};  // 00 0 0 00
    // A run's length is stored less the smallest length of its form and stands before the colour:
    // 3 + 5 = 8, 12 + 15 = 27, 29 + 255 = 284. The end-of-string row puts a code after the end to
    // show that it is not read.
    const std::vector<CodeCase> cases = {
        {"one pixel", {{2, 2}, end}, {{2, 1}}},
        {"3 to 10", {{0, 2}, {1, 1}, {5, 3}, {3, 2}, end}, {{3, 8}}},
        {"one pixel of 0", {{0, 2}, {0, 1}, {1, 1}, end}, {{0, 1}}},
        {"end of string", {end, {1, 2}}, {}},
        {"two pixels of 0", {{0, 2}, {0, 1}, {0, 1}, {1, 2}, end}, {{0, 2}}},
        {"12 to 27", {{0, 2}, {0, 1}, {0, 1}, {2, 2}, {15, 4}, {1, 2}, end}, {{1, 27}}},
        {"29 to 284", {{0, 2}, {0, 1}, {0, 1}, {3, 2}, {255, 8}, {2, 2}, end}, {{2, 284}}},
        {"no end code: the bytes end it", {{1, 2}, {3, 2}}, {{1, 1}, {3, 1}}},
    };
    for (const CodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodeString(2, c.bits), c.runs);
    }
}

TEST(SubtitlePixelCodes, FourBitStringRows)
{
    const std::pair<uint32_t, unsigned> end = {0, 8};  // 0000 0 000
    // The offsets differ from the 2-bit strings: a run of 0 is 2 + 7 = 9, since a stored 0 there
    // is the end code, and the other forms give 4 + 3 = 7, 9 + 0 = 9 and 25 + 255 = 280.
    const std::vector<CodeCase> cases = {
        {"one pixel", {{7, 4}, end}, {{7, 1}}},
        {"3 to 9 of 0", {{0, 4}, {0, 1}, {7, 3}, end}, {{0, 9}}},
        {"end of string", {end, {7, 4}}, {}},
        {"4 to 7", {{0, 4}, {1, 1}, {0, 1}, {3, 2}, {9, 4}, end}, {{9, 7}}},
        {"one pixel of 0", {{0, 4}, {1, 1}, {1, 1}, {0, 2}, end}, {{0, 1}}},
        {"two pixels of 0", {{0, 4}, {1, 1}, {1, 1}, {1, 2}, end}, {{0, 2}}},
        {"9 to 24", {{0, 4}, {1, 1}, {1, 1}, {2, 2}, {0, 4}, {15, 4}, end}, {{15, 9}}},
        {"25 to 280", {{0, 4}, {1, 1}, {1, 1}, {3, 2}, {255, 8}, {4, 4}, end}, {{4, 280}}},
    };
    for (const CodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodeString(4, c.bits), c.runs);
    }
}

TEST(SubtitlePixelCodes, EightBitStringRows)
{
    const std::pair<uint32_t, unsigned> end = {0, 16};  // 0x00 0 0000000
    // Lengths are stored without an offset here, so 127 means 127 pixels and a length of 0 is left
    // free for the end code.
    const std::vector<CodeCase> cases = {
        {"one pixel", {{0x7F, 8}, end}, {{0x7F, 1}}},
        {"1 to 127 of 0", {{0, 8}, {0, 1}, {127, 7}, end}, {{0, 127}}},
        {"end of string", {end, {0x7F, 8}}, {}},
        {"a run of a code", {{0, 8}, {1, 1}, {3, 7}, {0xAB, 8}, end}, {{0xAB, 3}}},
    };
    for (const CodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodeString(8, c.bits), c.runs);
    }
}

// Returns the full width, so comparisons also catch pixels drawn left or right of the object.
std::vector<uint8_t> row(const RegionBitmap& bitmap, unsigned y)
{
    std::vector<uint8_t> out;
    for (unsigned x = 0; x < bitmap.getWidth(); ++x)
        out.push_back(bitmap.pixelAt(x, y));
    return out;
}

// Builds an object segment body and drops its first 3 bytes (object id, then version and coding
// method), so the result starts at the two field lengths. The optional lengths let a test claim a
// size other than the real one.
Bytes pixelData(const Bytes& top, const Bytes& bottom, std::optional<uint16_t> topLength = {},
                std::optional<uint16_t> bottomLength = {})
{
    Bytes body = odsBody(5, 0, top, bottom, topLength, bottomLength);
    return Bytes(body.begin() + 3, body.end());
}

TEST(SubtitlePixelData, FieldsLinesAndMapTables)
{
    // A map table between two strings, then a second line; the bottom field has data of its own.
    Bytes top = twoBitPixels({1, 2});
    // The two bytes after 0x20 are the table itself; if they were not consumed, they would be
    // taken for data types.
    append(top, {0x20, 0xE4, 0x1B});  // 2_to_4-bit_map-table: read over, not applied
    append(top, twoBitPixels({3}));
    append(top, kEndOfLine);
    // 9 is binary 1001, and its low two bits give 1.
    append(top, fourBitPixels({9, 0, 2}));  // a 4-bit code in a 2-bit region keeps its low bits
    append(top, {0x77});                    // an unknown data_type is skipped
    const Bytes bottom = twoBitPixels({2, 2, 2, 2});
    auto bitmap = RegionBitmap::create(6, 4, 2, nullptr);
    // The object starts at x = 1, y = 0. The top field draws rows 0 and 2, because its end of line
    // moves down two rows, and the bottom field draws row 1. The strings around the map table join
    // on row 0 as 1, 2, 3.
    decodePixelData(pixelData(top, bottom), *bitmap, 1, 0);
    EXPECT_EQ(row(*bitmap, 0), (std::vector<uint8_t>{0, 1, 2, 3, 0, 0}));
    EXPECT_EQ(row(*bitmap, 1), (std::vector<uint8_t>{0, 2, 2, 2, 2, 0}));
    EXPECT_EQ(row(*bitmap, 2), (std::vector<uint8_t>{0, 1, 0, 2, 0, 0}));
    // The bottom field has a single line, so row 3 keeps its initial 0.
    EXPECT_EQ(row(*bitmap, 3), (std::vector<uint8_t>(6, 0)));
    EXPECT_FALSE(bitmap->overflowed());
}

TEST(SubtitlePixelData, ABottomLengthOf0DrawsBothFieldsFromTheTopData)
{
    auto bitmap = RegionBitmap::create(4, 2, 4, nullptr);
    decodePixelData(pixelData(fourBitPixels({5, 6}), {}), *bitmap, 0, 0);
    EXPECT_EQ(row(*bitmap, 0), (std::vector<uint8_t>{5, 6, 0, 0}));
    EXPECT_EQ(row(*bitmap, 1), (std::vector<uint8_t>{5, 6, 0, 0}));
}

// The lengths claim more than the segment holds: what is there is drawn, nothing beyond is read
// (the vector ends with the segment, so a sanitizer build sees any read past it).
TEST(SubtitlePixelData, FieldLengthsAreClampedToTheSegment)
{
    // The top data is 3 bytes and the bottom data 2. A top length of 500 takes all 5, so both
    // strings land on row 0 as 3, 1, 2. Row 1 then stays empty: the claimed bottom length is 300,
    // not 0, so the top is not repeated there. A top length of 1 covers the data type but no
    // codes.
    const struct {
        const char* name;
        uint16_t top;
        uint16_t bottom;
        std::vector<uint8_t> row0;
        std::vector<uint8_t> row1;
    } cases[] = {
        {"top beyond the segment: the bottom's bytes become the top's", 500, 300, {3, 1, 2, 0}, {0, 0, 0, 0}},
        {"bottom beyond the segment", 3, 300, {3, 1, 0, 0}, {2, 0, 0, 0}},
        {"top of one byte draws nothing", 1, 0, {0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes top = twoBitPixels({3, 1});
        Bytes data = pixelData(top, twoBitPixels({2}), c.top, c.bottom);
        auto bitmap = RegionBitmap::create(4, 2, 2, nullptr);
        decodePixelData(data, *bitmap, 0, 0);
        EXPECT_EQ(row(*bitmap, 0), c.row0);
        EXPECT_EQ(row(*bitmap, 1), c.row1);
    }
}

}  // namespace
}  // namespace orv::test
