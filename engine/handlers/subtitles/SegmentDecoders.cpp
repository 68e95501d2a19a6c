/*
 * Applies parsed subtitling segments to a page's display model, with one function per segment type
 * that segmentDecoderFor() picks from a table. A page composition has to come first, since region,
 * CLUT and object segments are dropped without one. Region compositions then configure bitmaps,
 * name CLUTs and list objects; a CLUT definition fills only a CLUT already named, and object data
 * is drawn only into regions that list the object. An end of display set, or the next page
 * composition, closes the set through endDisplaySet().
 */
#include "engine/handlers/subtitles/SegmentDecoders.h"

#include <array>

#include "engine/handlers/subtitles/PixelDataDecoder.h"
#include "engine/handlers/subtitles/SubtitlePage.h"
#include "engine/handlers/subtitles/SubtitleReport.h"
#include "engine/handlers/subtitles/SubtitleSegments.h"

namespace orv {

namespace {

void countDepth(SubtitlePage& page, unsigned bits)
{
    if (SubtitleReport* report = page.report())
        report->countDepth(bits);
}

void applyPageComposition(SubtitlePage& page, uint64_t pts, const SubtitleSegment& segment)
{
    // A page composition starts the next display set: the last one's bitmaps are written first.
    page.endDisplaySet();
    // The set before is closed by now, so even a page composition too short to use has ended it.
    PageComposition pcs(segment.body());
    if (!pcs.complete())
        return;
    SubtitleReport* report = page.report();
    if (report != nullptr)
        report->countPageComposition();
    SubtitlePageComposition* composition = page.getCurrentPageComposition();
    if (composition == nullptr) {
        // Decoding can start only where the stream restarts the page: joined at a normal-case
        // composition, regions, CLUTs and objects are skipped until an acquisition point or mode
        // change comes.
        if (pcs.state != SubtitlePageComposition::kAcquisitionPoint && pcs.state != SubtitlePageComposition::kModeChange)
            return;
        composition = &page.startPageComposition(segment.pageId());
        if (report != nullptr)
            report->countPageStart();
    }
    // Stored before the version test because applyRegionComposition() reads it: a repeat with an
    // unchanged version still decides whether the regions that follow are configured anew.
    composition->setState(pcs.state);
    if (composition->getVersion() == pcs.version)
        return;
    composition->setVersion(pcs.version);
    composition->setPts(pts);
    composition->setTimeout(pcs.timeOut);
    PageRegionEntry entry;
    while (pcs.nextRegion(entry)) {
        SubtitleRegion& region = page.findOrCreateRegion(entry.regionId);
        region.setHorizontalAddress(entry.horizontalAddress);
        region.setVerticalAddress(entry.verticalAddress);
    }
}

void applyRegionComposition(SubtitlePage& page, uint64_t, const SubtitleSegment& segment)
{
    RegionComposition rcs(segment.body());
    if (!rcs.complete())
        return;
    if (rcs.depth == 1)
        countDepth(page, 2);
    else if (rcs.depth == 2)
        countDepth(page, 4);
    countDepth(page, 8);
    SubtitlePageComposition* composition = page.getCurrentPageComposition();
    if (composition == nullptr)
        return;
    SubtitleRegion& region = page.findOrCreateRegion(rcs.regionId);
    const uint8_t state = composition->getState();
    // In these two states the region is configured even if its version is unchanged. In any other
    // state a known version changes nothing, and a new one replaces the version and object list
    // but configures no new size, depth or CLUT.
    if (state == SubtitlePageComposition::kModeChange || state == SubtitlePageComposition::kAcquisitionPoint) {
        if (region.configure(rcs.width, rcs.height, codedDepthBits(rcs.levelOfCompatibility),
                             codedDepthBits(rcs.depth)) != nullptr) {
            region.setClutId(rcs.clutId);
            // A CLUT that exists is kept with its entries and version, as another region may be
            // using it.
            if (page.findClut(rcs.clutId) == nullptr)
                page.newClut(rcs.clutId);
        }
    } else if (region.getVersion() == rcs.version) {
        return;
    }
    // Regions are not filled: a new pixel buffer starts with every pixel 0.
    region.setVersion(rcs.version);
    // The list is replaced, not extended: an object the region no longer names must not be drawn
    // into it by applyObjectData().
    region.clearObjects();
    RegionObjectEntry entry;
    while (rcs.nextObject(entry))
        region.addObject({entry.objectId, entry.type, entry.providerFlag, entry.horizontalPosition,
                          entry.verticalPosition});
}

void applyClutDefinition(SubtitlePage& page, uint64_t, const SubtitleSegment& segment)
{
    ClutDefinition cds(segment.body());
    if (!cds.complete() || page.getCurrentPageComposition() == nullptr)
        return;
    // A CLUT exists only once a configured region names it.
    SubtitleClut* clut = page.findClut(cds.clutId);
    if (clut == nullptr || clut->getVersion() == cds.version)
        return;
    ClutEntry entry;
    while (cds.nextEntry(entry)) {
        if (entry.flag2Bit)
            countDepth(page, 2);
        if (entry.flag4Bit)
            countDepth(page, 4);
        if (entry.flag8Bit)
            countDepth(page, 8);
        // An entry goes into one table, that of the smallest depth flagged: with the 2-bit and
        // 4-bit flags both set, it is counted for both depths but stored in the 2-bit table.
        if (entry.flag2Bit)
            clut->setEntry(SubtitleClut::Table::TwoBit, entry.entryId, entry.y, entry.cr, entry.cb, entry.t);
        else if (entry.flag4Bit)
            clut->setEntry(SubtitleClut::Table::FourBit, entry.entryId, entry.y, entry.cr, entry.cb, entry.t);
        else if (entry.flag8Bit)
            clut->setEntry(SubtitleClut::Table::EightBit, entry.entryId, entry.y, entry.cr, entry.cb, entry.t);
    }
    clut->setVersion(cds.version);
}

void applyObjectData(SubtitlePage& page, uint64_t pts, const SubtitleSegment& segment)
{
    ObjectData ods(segment.body());
    if (!ods.complete() || page.getCurrentPageComposition() == nullptr)
        return;
    // Character-coded objects are not drawn.
    if (ods.codingMethod != ObjectData::kCodingPixels)
        return;
    // Several regions may hold the same object, so its pixels are decoded for each of them at that
    // region's own position. A return inside the lambda skips one region, not the rest.
    page.forEachRegionWithObject(ods.objectId, [&](SubtitleRegion& region) {
        RegionBitmapWriter* writer = region.getWriter();
        const SubtitleObjectRef* object = region.findObject(ods.objectId);
        if (writer == nullptr || writer->getBitmap() == nullptr || object == nullptr)
            return;
        RegionBitmap& bitmap = *writer->getBitmap();
        decodePixelData(ods.pixelData, bitmap, object->horizontalPosition, object->verticalPosition);
        // A region refused its pixel memory is not drawn, and has no bitmap of this display set.
        if (!bitmap.refused())
            page.markDrawn(region, pts);
    });
}

void applyDisplayDefinition(SubtitlePage& page, uint64_t, const SubtitleSegment& segment)
{
    DisplayDefinition dds(segment.body());
    if (dds.complete() && page.report() != nullptr)
        page.report()->countDisplayDefinition();
}

void applyEndOfDisplaySet(SubtitlePage& page, uint64_t, const SubtitleSegment&)
{
    page.endDisplaySet();
}

struct DecoderRow {
    uint8_t type;
    SegmentDecoder decoder;
};

// The search takes the first row of a type, so a type belongs here once. A type without a row
// gives a null decoder, which the caller has to test for.
constexpr std::array<DecoderRow, 6> kDecoders = {{
    {segment_type::kPageComposition, applyPageComposition},
    {segment_type::kRegionComposition, applyRegionComposition},
    {segment_type::kClutDefinition, applyClutDefinition},
    {segment_type::kObjectData, applyObjectData},
    {segment_type::kDisplayDefinition, applyDisplayDefinition},
    {segment_type::kEndOfDisplaySet, applyEndOfDisplaySet},
}};

}  // namespace

SegmentDecoder segmentDecoderFor(uint8_t segmentType)
{
    for (const DecoderRow& row : kDecoders) {
        if (row.type == segmentType)
            return row.decoder;
    }
    return nullptr;
}

}  // namespace orv
