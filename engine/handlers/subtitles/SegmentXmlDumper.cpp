#include "engine/handlers/subtitles/SegmentXmlDumper.h"

#include <array>

#include "engine/handlers/common/PtsPcrFormatter.h"
#include "engine/handlers/subtitles/SubtitleSegments.h"
#include "orvane/TreeDoc.h"

namespace orv {

namespace {

const char* pageStateName(uint8_t state)
{
    static constexpr std::array<const char*, 4> kNames = {"NormalCase", "AcquisitionPoint", "ModeChange", "Reserved"};
    return kNames[state & 3];
}

// region_level_of_compatibility and region_depth share their codes.
const char* codedDepthName(uint8_t code, const char* two, const char* four, const char* eight)
{
    switch (code) {
    case 1:
        return two;
    case 2:
        return four;
    case 3:
        return eight;
    default:
        return "Reserved";
    }
}

void writePageComposition(TreeDoc& doc, const SubtitleSegment& segment)
{
    PageComposition pcs(segment.body());
    if (pcs.available() >= 1)
        doc.writeFormattedElement("PageTimeout", "%d (sec)", pcs.timeOut);
    if (pcs.available() < 2)
        return;
    doc.writeFormattedElement("PageVersion", "%d", pcs.version);
    doc.writeFormattedElement("PageState", "%s (%d)", pageStateName(pcs.state), pcs.state);
    doc.startElement(0, 0, "VisibleRegions");
    PageRegionEntry entry;
    while (pcs.nextRegion(entry)) {
        doc.startElement(0, 0, "Region");
        doc.writeFormattedElement("RegionId", "%d", entry.regionId);
        doc.writeFormattedElement("Horizontal", "%d", entry.horizontalAddress);
        doc.writeFormattedElement("Vertical", "%d", entry.verticalAddress);
        doc.endElement();
    }
    doc.endElement();
}

void writeRegionComposition(TreeDoc& doc, const SubtitleSegment& segment)
{
    RegionComposition rcs(segment.body());
    const size_t n = rcs.available();
    if (n >= 1)
        doc.writeFormattedElement("RegionId", "%d", rcs.regionId);
    if (n >= 2) {
        doc.writeFormattedElement("RegionVersion", "%d", rcs.version);
        doc.writeFormattedElement("RegionFillFlag", "%d", rcs.fillFlag);
    }
    if (n >= 4)
        doc.writeFormattedElement("RegionWidth", "%d", rcs.width);
    if (n >= 6)
        doc.writeFormattedElement("RegionWidth", "%d", rcs.height);
    if (n >= 7) {
        doc.writeFormattedElement("RegionLOC", "%s (%d)",
                                  codedDepthName(rcs.levelOfCompatibility, "Clut2bit", "Clut4bit", "Clut8bit"),
                                  rcs.levelOfCompatibility);
        doc.writeFormattedElement("RegionDepth", "%s (%d)",
                                  codedDepthName(rcs.depth, "Depth2bit", "Depth4bit", "Depth8bit"), rcs.depth);
    }
    if (n >= 8)
        doc.writeFormattedElement("CLUT_id", "%d", rcs.clutId);
    if (n >= 9)
        doc.writeFormattedElement("Region8BitPixelCode", "%d", rcs.pixelCode8);
    if (n < RegionComposition::kMinimumLength)
        return;
    doc.writeFormattedElement("Region4BitPixelCode", "%d", rcs.pixelCode4);
    doc.writeFormattedElement("Region2BitPixelCode", "%d", rcs.pixelCode2);
    doc.startElement(0, 0, "Objects");
    RegionObjectEntry entry;
    while (rcs.nextObject(entry)) {
        doc.startElement(0, 0, "Object");
        doc.writeFormattedElement("ObjectId", "%d", entry.objectId);
        doc.writeFormattedElement("ObjectType", "%d", entry.type);
        doc.writeFormattedElement("ObjectProvider", "%d", entry.providerFlag);
        doc.writeFormattedElement("HorizontalPosition", "%d", entry.horizontalPosition);
        doc.writeFormattedElement("VerticalPosition", "%d", entry.verticalPosition);
        doc.endElement();
    }
    doc.endElement();
}

void writeClutDefinition(TreeDoc& doc, const SubtitleSegment& segment)
{
    ClutDefinition cds(segment.body());
    if (!cds.complete())
        return;
    doc.startElement(0, 0, "Colours");
    ClutEntry entry;
    while (cds.nextEntry(entry)) {
        doc.startElement(0, 0, "Entry");
        doc.writeFormattedElement("CLUT_entry_id", "%d", entry.entryId);
        doc.writeFormattedElement("Flag2Bit", "%d", entry.flag2Bit ? 1 : 0);
        doc.writeFormattedElement("Flag4Bit", "%d", entry.flag4Bit ? 1 : 0);
        doc.writeFormattedElement("Flag8Bit", "%d", entry.flag8Bit ? 1 : 0);
        doc.writeFormattedElement("FullRangeFlag", "%d", entry.fullRange ? 1 : 0);
        doc.writeFormattedElement("Y", "%d", entry.y);
        doc.writeFormattedElement("Cr", "%d", entry.cr);
        doc.writeFormattedElement("Cb", "%d", entry.cb);
        doc.writeFormattedElement("T", "%d", entry.t);
        doc.endElement();
    }
    doc.endElement();
}

void writeObjectData(TreeDoc& doc, const SubtitleSegment& segment)
{
    ObjectData ods(segment.body());
    const size_t n = ods.available();
    if (n >= 2)
        doc.writeFormattedElement("ObjectId", "%d", ods.objectId);
    if (n < ObjectData::kMinimumLength)
        return;
    doc.writeFormattedElement("ObjectVersion", "%d", ods.version);
    doc.writeFormattedElement("ObjectCoding", "%d", ods.codingMethod);
    doc.writeFormattedElement("NonModifyingColourFlag", "%d", ods.nonModifyingColourFlag);
    if (ods.codingMethod == ObjectData::kCodingPixels) {
        doc.startElement(0, 0, "PixelData");
        if (n >= 5)
            doc.writeFormattedElement("TopFieldLength", "%d", ods.topFieldLength);
        if (n >= 7)
            doc.writeFormattedElement("BottomFieldLength", "%d", ods.bottomFieldLength);
        doc.endElement();
    } else if (ods.codingMethod == ObjectData::kCodingCharacters) {
        doc.startElement(0, 0, "CharacterData");
        if (n >= 4)
            doc.writeFormattedElement("NumberOfCodes", "%d", ods.numberOfCodes);
        doc.endElement();
    }
}

void writeDisplayDefinition(TreeDoc& doc, const SubtitleSegment& segment)
{
    DisplayDefinition dds(segment.body());
    const size_t n = dds.available();
    if (n >= 1) {
        doc.writeFormattedElement("Version", "%d", dds.version);
        doc.writeFormattedElement("DisplayWindowFlag", "%d", dds.windowFlag);
    }
    if (n >= 3)
        doc.writeFormattedElement("DisplayWidth", "%d", dds.width);
    if (n >= 5)
        doc.writeFormattedElement("DisplayHeight", "%d", dds.height);
    if (n < DisplayDefinition::kMinimumLength)
        return;
    doc.startElement(0, 0, "DisplayWindow");
    if (dds.windowFlag != 0) {
        const std::array<std::pair<const char*, uint16_t>, 4> window = {{{"HorizontalMin", dds.horizontalMin},
                                                                          {"HorizontalMax", dds.horizontalMax},
                                                                          {"VerticalMin", dds.verticalMin},
                                                                          {"VerticalMax", dds.verticalMax}}};
        size_t end = 7;
        for (const auto& [name, value] : window) {
            if (n < end)
                break;
            doc.writeFormattedElement(name, "%d", value);
            end += 2;
        }
    }
    doc.endElement();
}

void writeNothingMore(TreeDoc&, const SubtitleSegment&) {}

struct SegmentElement {
    uint8_t type;
    const char* name;
    void (*writeFields)(TreeDoc&, const SubtitleSegment&);
};

constexpr std::array<SegmentElement, 6> kElements = {{
    {segment_type::kPageComposition, "PCS", writePageComposition},
    {segment_type::kRegionComposition, "RCS", writeRegionComposition},
    {segment_type::kClutDefinition, "CDS", writeClutDefinition},
    {segment_type::kObjectData, "ODS", writeObjectData},
    {segment_type::kDisplayDefinition, "DDS", writeDisplayDefinition},
    {segment_type::kEndOfDisplaySet, "EDS", writeNothingMore},
}};

}  // namespace

bool writeSegmentElement(TreeDoc& doc, const PesHeader& packet, const SubtitleSegment& segment)
{
    for (const SegmentElement& element : kElements) {
        if (element.type != segment.type())
            continue;
        doc.startElement(0, 0, element.name);
        formatPtsVsPcr(&doc, &packet);
        doc.writeFormattedElement("Sync", "0x%X", segment.syncByte());
        doc.writeFormattedElement("SegmentType", "0x%X", segment.type());
        doc.writeFormattedElement("PageId", segment.type() == segment_type::kObjectData ? "%d" : "0x%X",
                                  segment.pageId());
        doc.writeFormattedElement("SegmentLength", "%d", segment.segmentLength());
        element.writeFields(doc, segment);
        doc.endElement();
        return true;
    }
    return false;
}

}  // namespace orv
