/*
 * Lists the deferred association tags inside one Tags element, then writes the transport stream,
 * program and private data as siblings after it.
 */
#include "engine/reports/writers/descriptors/mpeg/DeferredAssociationTagsDescriptorWriter.h"

#include "engine/reports/writers/descriptors/ContentWriter.h"
#include "engine/reports/writers/descriptors/ContentWriterParts.h"
#include "engine/si/descriptors/mpeg/DeferredAssociationTagsDescriptor.h"

namespace orv {

namespace {

void writeContent(TreeDoc& doc, DeferredAssociationTagsDescriptor& descriptor, const ContentScope&) {
    // Tags is opened before the count is known, so a descriptor with no tags still gets an empty
    // Tags element.
    doc.startElement(0, 0, "Tags");
    const uint16_t count = descriptor.getAssociationTagCount();
    // Tags are written in accessor order, duplicates included. With a count of 3 the indexes are
    // 0, 1 and 2, and the strict comparison ends the loop before the 16-bit index could wrap.
    for (uint16_t index = 0; index < count; ++index) {
        doc.writeFormattedElement("AssociationTag", "%d", descriptor.getAssociationTag(index));
    }
    doc.endElement();
    doc.writeFormattedElement("TransportStreamId", "%d", descriptor.getTransportStreamId());
    doc.writeFormattedElement("ProgramNumber", "%d", descriptor.getProgramNumber());
    uint16_t length = 0;
    const uint8_t* privateBytes = descriptor.getPrivateData(length);
    writeHexRun(doc, "PrivateDataBytes", privateBytes, length);
}

}  // namespace

TreeWriterPtr newDeferredAssociationTagsDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier) {
    return makeContentWriter<DeferredAssociationTagsDescriptor>(descriptor, privateDataSpecifier, &writeContent);
}

}  // namespace orv
