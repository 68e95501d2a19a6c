/*
 * Writes a CRID element for each entry of a content identifier descriptor, where the entry's
 * location value decides whether the identifier's own bytes, a reference number or neither follows
 * the type and location.
 */
#include "engine/reports/writers/descriptors/dvb/ContentIdentifierDescriptorWriter.h"

#include "engine/reports/writers/descriptors/ContentWriter.h"
#include "engine/reports/writers/descriptors/ContentWriterParts.h"
#include "engine/si/descriptors/dvb/ContentIdentifierDescriptor.h"

namespace orv {

namespace {

void writeContent(TreeDoc& doc, ContentIdentifierDescriptor& descriptor, const ContentScope& scope) {
    DvbNames& names = *scope.names;
    constexpr uint8_t kCridCarried = 0;
    constexpr uint8_t kCridReferenced = 1;
    for (; descriptor.hasEntry(); descriptor.next()) {
        const ContentIdentifierEntry* entry = descriptor.getEntry();
        // A missing entry ends the whole list, not just this round. The test comes before
        // startElement, so no CRID element is left open.
        if (entry == nullptr) break;
        const uint8_t cridType = entry->getCridType();
        const uint8_t location = entry->getCridLocation();
        doc.startElement(0, 0, "CRID");
        doc.writeFormattedElement("Type", "%s (0x%02X)", names.cridTypeName(cridType), cridType);
        doc.writeFormattedElement("Location", "0x%02X", location);
        // Any location other than 0 or 1 yields an element with just Type and Location, so the raw
        // location value is the reader's only clue.
        if (location == kCridCarried) {
            uint16_t length = 0;
            // getCrid sets length through its reference parameter, so it has to run before
            // writeDumpRun uses the pair.
            const uint8_t* crid = entry->getCrid(length);
            writeDumpRun(doc, "CridBytes", crid, length);
        } else if (location == kCridReferenced) {
            doc.writeFormattedElement("CridReference", "0x%02X", entry->getCridRef());
        }
        doc.endElement();
    }
}

}  // namespace

TreeWriterPtr newContentIdentifierDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier) {
    return makeNamedContentWriter<ContentIdentifierDescriptor>(descriptor, privateDataSpecifier, &writeContent);
}

}  // namespace orv
