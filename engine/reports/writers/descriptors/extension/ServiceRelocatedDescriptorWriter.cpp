/*
 * Reports the former location of a service as three flat elements taken directly from the
 * descriptor, through the plain content writer.
 */
#include "engine/reports/writers/descriptors/extension/ServiceRelocatedDescriptorWriter.h"

#include "engine/reports/writers/descriptors/ContentWriter.h"
#include "engine/reports/writers/descriptors/ContentWriterParts.h"
#include "engine/si/descriptors/extension/ServiceRelocatedDescriptor.h"

namespace orv {

namespace {

void writeContent(TreeDoc& doc, ServiceRelocatedDescriptor& descriptor, const ContentScope&) {
    // The network and stream ids are padded to four hex digits, while the service id is decimal: a
    // value of 1 appears as 0x0001 in the first two and as 1 in the third.
    doc.writeFormattedElement("OldOriginalNetworkId", "0x%04X", descriptor.getOldOriginalNetworkId());
    doc.writeFormattedElement("OldTransportStreamId", "0x%04X", descriptor.getOldTransportStreamId());
    doc.writeFormattedElement("OldServiceId", "%d", descriptor.getOldServiceId());
}

}  // namespace

TreeWriterPtr newServiceRelocatedDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier) {
    return makeContentWriter<ServiceRelocatedDescriptor>(descriptor, privateDataSpecifier, &writeContent);
}

}  // namespace orv
