/*
 * Turns one subtitling segment into an XML element for the segment dump, without touching the
 * display model. writeSegmentElement() finds the segment's type in a table, opens the element,
 * writes the packet times and segment header, and hands over to the type's own function for the
 * rest. These functions parse the body again and compare available(), the bytes present, with the
 * position where each field ends, so a truncated segment still shows what arrived. The writer is
 * the only state they share, and each function has to close the elements it opens.
 */
#include "engine/handlers/subtitles/SegmentXmlDumper.h"

#include <array>

#include "engine/handlers/common/PtsPcrFormatter.h"
#include "engine/handlers/subtitles/SubtitleSegments.h"
#include "engine/reports/tree/BufferedXmlWriter.h"
#include "engine/reports/tree/ShortText.h"

namespace orv {

namespace {

// The text is usually a temporary of the calling statement, so the view passed on is valid only
// for the duration of this call.
void writeText(BufferedXmlWriter& xml, std::string_view name, const ShortText& text)
{
    xml.writeTextElement(name, text.view());
}

// printf's "%d".
void decimal(BufferedXmlWriter& xml, std::string_view name, int value)
{
    writeText(xml, name, ShortText().decimal(value));
}

// "<name> (<code>)".
void nameAndCode(BufferedXmlWriter& xml, std::string_view name, const char* codeName, int code)
{
    writeText(xml, name, ShortText().add(codeName).add(" (").decimal(code).add(")"));
}

// The mask keeps the index inside the four names whatever the caller passes: state 2 gives
// ModeChange, and a 5 would wrap to 1, AcquisitionPoint.
const char* pageStateName(uint8_t state)
{
    static constexpr std::array<const char*, 4> kNames = {"NormalCase", "AcquisitionPoint", "ModeChange", "Reserved"};
    return kNames[state & 3];
}

// region_level_of_compatibility and region_depth share their codes.
const char* codedDepthName(uint8_t code, const char* two, const char* four, const char* eight)
{
    // Code 0 and codes above 3 fall to the default. nameAndCode() adds the number, so the dump
    // still tells them apart: code 2 as a depth reads "Depth4bit (2)", code 0 reads "Reserved
    // (0)".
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

void writePageComposition(BufferedXmlWriter& xml, const SubtitleSegment& segment)
{
    PageComposition pcs(segment.body());
    if (pcs.available() >= 1)
        writeText(xml, "PageTimeout", ShortText().decimal(pcs.timeOut).add(" (sec)"));
    // Version and state both need just the second byte, so they appear together or not at all.
    if (pcs.available() < 2)
        return;
    decimal(xml, "PageVersion", pcs.version);
    nameAndCode(xml, "PageState", pageStateName(pcs.state), pcs.state);
    // Written even when no region follows: an empty list means a page that shows nothing, which
    // differs from a body cut before the list.
    xml.startElement("VisibleRegions");
    PageRegionEntry entry;
    while (pcs.nextRegion(entry)) {
        xml.startElement("Region");
        decimal(xml, "RegionId", entry.regionId);
        decimal(xml, "Horizontal", entry.horizontalAddress);
        decimal(xml, "Vertical", entry.verticalAddress);
        xml.endElement();
    }
    xml.endElement();
}

void writeRegionComposition(BufferedXmlWriter& xml, const SubtitleSegment& segment)
{
    RegionComposition rcs(segment.body());
    // Each test below compares n with the number of bytes up to the end of its field. A body of 8
    // bytes therefore gives CLUT_id but not Region8BitPixelCode, which needs 9.
    const size_t n = rcs.available();
    if (n >= 1)
        decimal(xml, "RegionId", rcs.regionId);
    if (n >= 2) {
        decimal(xml, "RegionVersion", rcs.version);
        decimal(xml, "RegionFillFlag", rcs.fillFlag);
    }
    if (n >= 4)
        decimal(xml, "RegionWidth", rcs.width);
    if (n >= 6)
        decimal(xml, "RegionWidth", rcs.height);
    // Compatibility level and depth become available with the same byte, the seventh, so one test
    // covers both.
    if (n >= 7) {
        nameAndCode(xml, "RegionLOC",
                    codedDepthName(rcs.levelOfCompatibility, "Clut2bit", "Clut4bit", "Clut8bit"),
                    rcs.levelOfCompatibility);
        nameAndCode(xml, "RegionDepth", codedDepthName(rcs.depth, "Depth2bit", "Depth4bit", "Depth8bit"),
                    rcs.depth);
    }
    if (n >= 8)
        decimal(xml, "CLUT_id", rcs.clutId);
    if (n >= 9)
        decimal(xml, "Region8BitPixelCode", rcs.pixelCode8);
    // The object list starts after the fixed fields, so a body cut within them gets no Objects
    // element, while a complete one without objects gets an empty element.
    if (n < RegionComposition::kMinimumLength)
        return;
    decimal(xml, "Region4BitPixelCode", rcs.pixelCode4);
    decimal(xml, "Region2BitPixelCode", rcs.pixelCode2);
    xml.startElement("Objects");
    RegionObjectEntry entry;
    while (rcs.nextObject(entry)) {
        xml.startElement("Object");
        decimal(xml, "ObjectId", entry.objectId);
        decimal(xml, "ObjectType", entry.type);
        decimal(xml, "ObjectProvider", entry.providerFlag);
        decimal(xml, "HorizontalPosition", entry.horizontalPosition);
        decimal(xml, "VerticalPosition", entry.verticalPosition);
        xml.endElement();
    }
    xml.endElement();
}

void writeClutDefinition(BufferedXmlWriter& xml, const SubtitleSegment& segment)
{
    ClutDefinition cds(segment.body());
    // Unlike the other types, a CLUT definition cut within its fixed fields gives no partial
    // fields: the element then holds the packet times and segment header only.
    if (!cds.complete())
        return;
    xml.startElement("Colours");
    ClutEntry entry;
    while (cds.nextEntry(entry)) {
        xml.startElement("Entry");
        decimal(xml, "CLUT_entry_id", entry.entryId);
        // The three depth flags are written as they were coded, even when several are set, whereas
        // applyClutDefinition() stores such an entry in one table only.
        decimal(xml, "Flag2Bit", entry.flag2Bit ? 1 : 0);
        decimal(xml, "Flag4Bit", entry.flag4Bit ? 1 : 0);
        decimal(xml, "Flag8Bit", entry.flag8Bit ? 1 : 0);
        decimal(xml, "FullRangeFlag", entry.fullRange ? 1 : 0);
        decimal(xml, "Y", entry.y);
        decimal(xml, "Cr", entry.cr);
        decimal(xml, "Cb", entry.cb);
        decimal(xml, "T", entry.t);
        xml.endElement();
    }
    xml.endElement();
}

void writeObjectData(BufferedXmlWriter& xml, const SubtitleSegment& segment)
{
    ObjectData ods(segment.body());
    const size_t n = ods.available();
    if (n >= 2)
        decimal(xml, "ObjectId", ods.objectId);
    // Coding method and flags have to be present before the choice below, which depends on the
    // coding method.
    if (n < ObjectData::kMinimumLength)
        return;
    decimal(xml, "ObjectVersion", ods.version);
    decimal(xml, "ObjectCoding", ods.codingMethod);
    decimal(xml, "NonModifyingColourFlag", ods.nonModifyingColourFlag);
    // Only the field lengths are dumped, not the pixel codes. Each length takes two bytes, ending
    // at bytes 5 and 7, so a body of 6 bytes gives TopFieldLength alone. A coding method that is
    // neither of the two gets no element.
    if (ods.codingMethod == ObjectData::kCodingPixels) {
        xml.startElement("PixelData");
        if (n >= 5)
            decimal(xml, "TopFieldLength", ods.topFieldLength);
        if (n >= 7)
            decimal(xml, "BottomFieldLength", ods.bottomFieldLength);
        xml.endElement();
    } else if (ods.codingMethod == ObjectData::kCodingCharacters) {
        xml.startElement("CharacterData");
        if (n >= 4)
            decimal(xml, "NumberOfCodes", ods.numberOfCodes);
        xml.endElement();
    }
}

void writeDisplayDefinition(BufferedXmlWriter& xml, const SubtitleSegment& segment)
{
    DisplayDefinition dds(segment.body());
    const size_t n = dds.available();
    if (n >= 1) {
        decimal(xml, "Version", dds.version);
        decimal(xml, "DisplayWindowFlag", dds.windowFlag);
    }
    if (n >= 3)
        decimal(xml, "DisplayWidth", dds.width);
    if (n >= 5)
        decimal(xml, "DisplayHeight", dds.height);
    if (n < DisplayDefinition::kMinimumLength)
        return;
    // The element is there even when the window flag is 0, and is then empty.
    xml.startElement("DisplayWindow");
    if (dds.windowFlag != 0) {
        const std::array<std::pair<const char*, uint16_t>, 4> window = {{{"HorizontalMin", dds.horizontalMin},
                                                                          {"HorizontalMax", dds.horizontalMax},
                                                                          {"VerticalMin", dds.verticalMin},
                                                                          {"VerticalMax", dds.verticalMax}}};
        // Position where the current coordinate ends; each takes two bytes after the first five.
        // With n = 10, HorizontalMin (7) and HorizontalMax (9) are written, and VerticalMin, which
        // needs 11, ends the loop.
        size_t end = 7;
        for (const auto& [name, value] : window) {
            if (n < end)
                break;
            decimal(xml, name, value);
            end += 2;
        }
    }
    xml.endElement();
}

// The end of display set has no fields of its own, but its row still needs a function because
// writeSegmentElement() calls writeFields without a null test.
void writeNothingMore(BufferedXmlWriter&, const SubtitleSegment&) {}

struct SegmentElement {
    uint8_t type;
    const char* name;
    void (*writeFields)(BufferedXmlWriter&, const SubtitleSegment&);
};

// The rows cover the same six types as kDecoders in SegmentDecoders.cpp, but nothing ties the two
// tables together: a type added to one has to be added to the other by hand.
constexpr std::array<SegmentElement, 6> kElements = {{
    {segment_type::kPageComposition, "PCS", writePageComposition},
    {segment_type::kRegionComposition, "RCS", writeRegionComposition},
    {segment_type::kClutDefinition, "CDS", writeClutDefinition},
    {segment_type::kObjectData, "ODS", writeObjectData},
    {segment_type::kDisplayDefinition, "DDS", writeDisplayDefinition},
    {segment_type::kEndOfDisplaySet, "EDS", writeNothingMore},
}};

}  // namespace

// Searches the table that writeSegmentElement() uses, so the two agree on which types have an
// element.
bool hasSegmentElement(uint8_t segmentType)
{
    for (const SegmentElement& element : kElements)
        if (element.type == segmentType)
            return true;
    return false;
}

bool writeSegmentElement(BufferedXmlWriter& xml, const PesHeader& packet, const SubtitleSegment& segment)
{
    for (const SegmentElement& element : kElements) {
        // Nothing is written before a row matches, so a false result leaves the document as it
        // was.
        if (element.type != segment.type())
            continue;
        xml.startElement(element.name);
        writePtsVsPcr(xml, packet);
        writeText(xml, "Sync", ShortText().add("0x").hex(segment.syncByte(), 1));
        writeText(xml, "SegmentType", ShortText().add("0x").hex(segment.type(), 1));
        // Object data shows its page id in decimal and the other types in hexadecimal, so a reader
        // of the dump has to accept both forms.
        if (segment.type() == segment_type::kObjectData)
            decimal(xml, "PageId", segment.pageId());
        else
            writeText(xml, "PageId", ShortText().add("0x").hex(segment.pageId(), 1));
        decimal(xml, "SegmentLength", segment.segmentLength());
        element.writeFields(xml, segment);
        xml.endElement();
        return true;
    }
    return false;
}

}  // namespace orv
