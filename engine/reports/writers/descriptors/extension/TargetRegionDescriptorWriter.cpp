/*
 * Reports the regions a service is aimed at. The country that applies to the descriptor as a whole
 * comes first, then the descriptor's cursor is walked and each entry becomes a TargetRegion, whose
 * depth decides how many region codes follow. No names are looked up, so the plain content writer
 * is used.
 */
#include "engine/reports/writers/descriptors/extension/TargetRegionDescriptorWriter.h"

#include "engine/reports/writers/descriptors/ContentWriter.h"
#include "engine/reports/writers/descriptors/ContentWriterParts.h"
#include "engine/si/descriptors/extension/TargetRegionDescriptor.h"

namespace orv {

namespace {

void writeContent(TreeDoc& doc, TargetRegionDescriptor& descriptor, const ContentScope&) {
    char country[3] = {};
    descriptor.getCountry(country);
    writeCode(doc, "InitialCountryCode", country);
    doc.startElement(0, 0, "TargetRegions");
    for (; descriptor.hasEntry(); descriptor.next()) {
        const bool ownCountry = descriptor.hasEntryCountry();
        const uint8_t depth = descriptor.getRegionDepth();
        doc.startElement(0, 0, "TargetRegion");
        writeTrueFalse(doc, "CountryCodeFlag", ownCountry);
        doc.writeFormattedElement("RegionDepth", "%d", depth);
        // An entry without its own country gets no CountryCode element; CountryCodeFlag records
        // which case applies.
        if (ownCountry) {
            char code[3] = {};
            descriptor.getEntryCountry(code);
            writeCode(doc, "CountryCode", code);
        }
        // The tests are cumulative, so each depth includes the levels above it: depth 0 writes no
        // code, depth 2 writes primary and secondary, and depth 3 writes all three.
        if (depth >= 1) doc.writeFormattedElement("PrimaryRegionCode", "%d", descriptor.getPrimaryRegionCode());
        if (depth >= 2) doc.writeFormattedElement("SecondaryRegionCode", "%d", descriptor.getSecondaryRegionCode());
        if (depth >= 3) doc.writeFormattedElement("TertiaryRegionCode", "%d", descriptor.getTertiaryRegionCode());
        doc.endElement();
    }
    doc.endElement();
}

}  // namespace

TreeWriterPtr newTargetRegionDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier) {
    return makeContentWriter<TargetRegionDescriptor>(descriptor, privateDataSpecifier, &writeContent);
}

}  // namespace orv
