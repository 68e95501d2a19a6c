/*
 * Reports the T2-MI stream carried by a component: its id, the stream count field, the clock flag
 * as 0 or 1, and the trailing reserved bytes in hex.
 */
#include "engine/reports/writers/descriptors/extension/T2MIDescriptorWriter.h"

#include "engine/reports/writers/descriptors/ContentWriter.h"
#include "engine/reports/writers/descriptors/ContentWriterParts.h"
#include "engine/si/descriptors/extension/T2MIDescriptor.h"

namespace orv {

namespace {

void writeContent(TreeDoc& doc, T2MIDescriptor& descriptor, const ContentScope&) {
    doc.writeFormattedElement("StreamID", "%d", descriptor.getT2miStreamId());
    // Written as coded, one less than the count, as the element name says: 0 stands for one stream
    // and 2 for three.
    doc.writeFormattedElement("NumStreamsMinusOne", "%d", descriptor.getNumT2miStreamsMinusOne());
    doc.writeFormattedElement("PCRClockFlag", "%d", descriptor.getPcrIscrCommonClockFlag() ? 1 : 0);
    uint16_t length = 0;
    const uint8_t* reserved = descriptor.getReservedBytes(length);
    writeHexRun(doc, "ReservedBytes", reserved, length);
}

}  // namespace

TreeWriterPtr newT2MIDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier) {
    return makeContentWriter<T2MIDescriptor>(descriptor, privateDataSpecifier, &writeContent);
}

}  // namespace orv
