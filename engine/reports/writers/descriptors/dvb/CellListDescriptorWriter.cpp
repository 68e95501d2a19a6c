/*
 * Turns each entry of a cell list descriptor into a Cell element whose position and extent are
 * given both in whole degrees and as the raw field, with writeContent walking the entries and
 * writeDegrees scaling the four fields.
 */
#include "engine/reports/writers/descriptors/dvb/CellListDescriptorWriter.h"

#include <cstdio>

#include "engine/reports/writers/descriptors/ContentWriter.h"
#include "engine/reports/writers/descriptors/ContentWriterParts.h"
#include "engine/si/descriptors/dvb/CellListDescriptor.h"

namespace orv {

namespace {

// Degrees that 2^15 field units stand for, so a signed 16-bit field spans -90 to just under 90, or
// -180 to just under 180.
constexpr int kLatitudeSpan = 90;
constexpr int kLongitudeSpan = 180;

// "<degrees>° (0x<field>)": the field is a fraction of span degrees in units of 2^-15, shown in
// whole degrees (rounded towards minus infinity).
void writeDegrees(TreeDoc& doc, const char* name, int16_t field, int span) {
    char degrees[64];
    // A latitude field of 0x4000 gives 16384 * 90 = 1474560, and >> 15 makes that 45. A field of
    // -1 gives -90 >> 15 = -1, not 0. The product is computed in int, where even 32768 * 180 fits.
    std::snprintf(degrees, sizeof degrees, "%d\u00B0", (field * span) >> 15);
    // Without the cast a negative field would be widened to int and print eight hex digits instead
    // of four.
    doc.writeFormattedElement(name, "%s (0x%04X)", degrees, static_cast<uint16_t>(field));
}

void writeContent(TreeDoc& doc, CellListDescriptor& descriptor, const ContentScope&) {
    for (; descriptor.hasEntry(); descriptor.next()) {
        const int16_t latitude = descriptor.getCellLatitude();
        const int16_t longitude = descriptor.getCellLongitude();
        const uint16_t latitudeExtent = descriptor.getCellExtentOfLatitude();
        const uint16_t longitudeExtent = descriptor.getCellExtentOfLongitude();
        doc.startElement(0, 0, "Cell");
        doc.writeFormattedElement("CellId", "0x%04X", descriptor.getCellId());
        writeDegrees(doc, "CellLatitude", latitude, kLatitudeSpan);
        writeDegrees(doc, "CellLongitude", longitude, kLongitudeSpan);
        writeDegrees(doc, "CellExtentOfLatitude", static_cast<int16_t>(latitudeExtent), kLatitudeSpan);
        writeDegrees(doc, "CellExtentOfLongitude", static_cast<int16_t>(longitudeExtent), kLongitudeSpan);
        writeEmpty(doc, "SubCells");
        doc.endElement();
    }
}

}  // namespace

TreeWriterPtr newCellListDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier) {
    return makeContentWriter<CellListDescriptor>(descriptor, privateDataSpecifier, &writeContent);
}

}  // namespace orv
