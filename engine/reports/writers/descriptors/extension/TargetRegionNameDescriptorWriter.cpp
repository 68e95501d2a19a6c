/*
 * Reports the display names of regions. One country and one language are written ahead of the list
 * and cover the names that follow, then each entry gives its depth, its text and the codes that
 * locate the region. The entries are consumed through the descriptor's cursor in a single pass.
 */
#include "engine/reports/writers/descriptors/extension/TargetRegionNameDescriptorWriter.h"

#include "engine/reports/writers/descriptors/ContentWriter.h"
#include "engine/reports/writers/descriptors/ContentWriterParts.h"
#include "engine/si/descriptors/extension/TargetRegionNameDescriptor.h"

namespace orv {

namespace {

void writeContent(TreeDoc& doc, TargetRegionNameDescriptor& descriptor, const ContentScope&) {
    char country[3] = {};
    char language[3] = {};
    descriptor.getCountry(country);
    descriptor.getLanguage(language);
    writeCode(doc, "CountryCode", country);
    writeCode(doc, "LanguageCode", language);
    doc.startElement(0, 0, "TargetRegionNames");
    for (; descriptor.hasEntry(); descriptor.next()) {
        const uint8_t depth = descriptor.getRegionDepth();
        doc.startElement(0, 0, "Name");
        doc.writeFormattedElement("RegionDepth", "%d", depth);
        writeText(doc, "TargetRegionName", descriptor.getRegionName());
        // The primary code is written without a depth test, and only the two finer levels are
        // conditional: depth 1 gives the primary code alone, and depth 2 adds the secondary one.
        doc.writeFormattedElement("PrimaryRegionCode", "%d", descriptor.getPrimaryRegionCode());
        if (depth >= 2) doc.writeFormattedElement("SecondaryRegionCode", "%d", descriptor.getSecondaryRegionCode());
        if (depth >= 3) doc.writeFormattedElement("TertiaryRegionCode", "%d", descriptor.getTertiaryRegionCode());
        doc.endElement();
    }
    doc.endElement();
}

}  // namespace

TreeWriterPtr newTargetRegionNameDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier) {
    return makeContentWriter<TargetRegionNameDescriptor>(descriptor, privateDataSpecifier, &writeContent);
}

}  // namespace orv
