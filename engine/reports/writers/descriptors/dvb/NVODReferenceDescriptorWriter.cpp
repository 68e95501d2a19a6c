/*
 * Prints the services an NVOD reference descriptor points to. The three ids together identify a
 * service, so they are written side by side from the same cursor position, before next() moves on.
 */
#include "engine/reports/writers/descriptors/dvb/NVODReferenceDescriptorWriter.h"

#include "engine/reports/writers/descriptors/ContentWriter.h"
#include "engine/reports/writers/descriptors/ContentWriterParts.h"
#include "engine/si/descriptors/dvb/NVODReferenceDescriptor.h"

namespace orv {

namespace {

void writeContent(TreeDoc& doc, NVODReferenceDescriptor& descriptor, const ContentScope&) {
    for (; descriptor.hasEntry(); descriptor.next()) {
        doc.startElement(0, 0, "Service");
        // The stream and network ids are in hex with at least four digits, the service id in
        // decimal: 1 shows as 0x0001 here but as 1 in ServiceId.
        doc.writeFormattedElement("TransportStreamId", "0x%04X", descriptor.getTransportStreamId());
        doc.writeFormattedElement("OriginalNetworkId", "0x%04X", descriptor.getOriginalNetworkId());
        doc.writeFormattedElement("ServiceId", "%d", descriptor.getServiceId());
        doc.endElement();
    }
}

}  // namespace

TreeWriterPtr newNVODReferenceDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier) {
    return makeContentWriter<NVODReferenceDescriptor>(descriptor, privateDataSpecifier, &writeContent);
}

}  // namespace orv
