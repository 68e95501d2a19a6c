/*
 * Writes one Classification element for each genre entry of a content descriptor, naming the first
 * nibble through the scope's name tables and leaving the second nibble and the user byte as
 * numbers.
 */
#include "engine/reports/writers/descriptors/dvb/ContentDescriptorWriter.h"

#include "engine/reports/writers/descriptors/ContentWriter.h"
#include "engine/reports/writers/descriptors/ContentWriterParts.h"
#include "engine/si/descriptors/dvb/ContentDescriptor.h"

namespace orv {

namespace {

void writeContent(TreeDoc& doc, ContentDescriptor& descriptor, const ContentScope& scope) {
    DvbNames& names = *scope.names;
    for (; descriptor.hasEntry(); descriptor.next()) {
        // Kept in a local because it serves twice: as the lookup key and as the raw value in
        // brackets, which still identifies the genre if the name says little.
        const uint8_t level1 = descriptor.getContentNibbleLevel1();
        doc.startElement(0, 0, "Classification");
        doc.writeFormattedElement("NibbleLevel1", "%s (0x%02X)", names.contentGenreName(level1), level1);
        doc.writeFormattedElement("NibbleLevel2", "0x%02X", descriptor.getContentNibbleLevel2());
        doc.writeFormattedElement("UserByte", "%d", descriptor.getUserByte());
        // Close the element before the loop advances, otherwise the next Classification would nest
        // inside this one.
        doc.endElement();
    }
}

}  // namespace

TreeWriterPtr newContentDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier) {
    return makeNamedContentWriter<ContentDescriptor>(descriptor, privateDataSpecifier, &writeContent);
}

}  // namespace orv
