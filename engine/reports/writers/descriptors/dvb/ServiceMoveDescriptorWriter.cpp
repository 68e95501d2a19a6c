/*
 * Prints the three ids that identify a service at its new place. There is no loop, since the
 * descriptor holds a single target.
 */
#include "engine/reports/writers/descriptors/dvb/ServiceMoveDescriptorWriter.h"

#include "engine/reports/writers/descriptors/ContentWriter.h"
#include "engine/reports/writers/descriptors/ContentWriterParts.h"
#include "engine/si/descriptors/dvb/ServiceMoveDescriptor.h"

namespace orv {

namespace {

void writeContent(TreeDoc& doc, ServiceMoveDescriptor& descriptor, const ContentScope&) {
    // The network id comes before the stream id here, the reverse of the linkage and NVOD
    // reference writers, so the element order is not the same across these reports.
    doc.writeFormattedElement("NewOriginalNetworkId", "0x%04X", descriptor.getNewOriginalNetworkId());
    doc.writeFormattedElement("NewTransportStreamId", "0x%04X", descriptor.getNewTransportStreamId());
    doc.writeFormattedElement("NewServiceId", "%d", descriptor.getNewServiceId());
}

}  // namespace

TreeWriterPtr newServiceMoveDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier) {
    return makeContentWriter<ServiceMoveDescriptor>(descriptor, privateDataSpecifier, &writeContent);
}

}  // namespace orv
