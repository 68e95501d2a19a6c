/*
 * Reports where metadata is to be found: the shared metadata head first, then the locator record,
 * the program number and, for one carriage value, the transport stream. The private bytes come
 * last, and the names of the coded values come from the scope.
 */
#include "engine/reports/writers/descriptors/mpeg/MetaDataPointerDescriptorWriter.h"

#include "engine/reports/writers/descriptors/ContentWriter.h"
#include "engine/reports/writers/descriptors/ContentWriterParts.h"
#include "engine/reports/writers/descriptors/mpeg/MetadataHeadWriter.h"
#include "engine/si/descriptors/mpeg/MetaDataPointerDescriptor.h"

namespace orv {

namespace {

void writeContent(TreeDoc& doc, MetaDataPointerDescriptor& descriptor, const ContentScope& scope) {
    DvbNames& names = *scope.names;
    constexpr uint8_t kOtherTransportStream = 1;
    writeMetadataHead(doc, names, descriptor);
    // The flag becomes 0 or 1 because the same number serves as the key for the name lookup and as
    // the value in brackets.
    const uint8_t recordFlag = descriptor.getMetadataLocatorRecordFlag() ? 1 : 0;
    doc.writeFormattedElement("MetadataLocatorRecordFlag", "%s (%d)", names.deliveredName(recordFlag), recordFlag);
    const uint8_t carriage = descriptor.getMpegCarriageFlags();
    doc.writeFormattedElement("MPEGCarriageFlags", "%s (%d)", names.transportLocationName(carriage), carriage);
    // The variable is used again for the private bytes, so the locator record has to be written
    // before getPrivateData overwrites it.
    uint16_t length = 0;
    const uint8_t* record = descriptor.getMetadataLocatorRecord(length);
    writeHexRun(doc, "MetadataLocatorRecordBytes", record, length);
    doc.writeFormattedElement("ProgramNumber", "%d", descriptor.getProgramNumber());
    // Carriage 1 means another transport stream, which needs its location and id to be found. For
    // 0, 2 or 3 both elements are left out, while ProgramNumber above is written regardless.
    if (carriage == kOtherTransportStream) {
        doc.writeFormattedElement("TransportStreamLocation", "0x%04X", descriptor.getTransportStreamLocation());
        doc.writeFormattedElement("TransportStreamId", "0x%04X", descriptor.getTransportStreamId());
    }
    const uint8_t* privateBytes = descriptor.getPrivateData(length);
    writeDumpRun(doc, "PrivateBytes", privateBytes, length);
}

}  // namespace

TreeWriterPtr newMetaDataPointerDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier) {
    return makeNamedContentWriter<MetaDataPointerDescriptor>(descriptor, privateDataSpecifier, &writeContent);
}

}  // namespace orv
