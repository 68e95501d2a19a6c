/*
 * Prints the network name as a single element. There is no entry loop, because the descriptor
 * holds one name without a language; writeNamedText receives the text straight from the getter.
 */
#include "engine/reports/writers/descriptors/dvb/NetworkNameDescriptorWriter.h"

#include "engine/reports/writers/descriptors/ContentWriter.h"
#include "engine/reports/writers/descriptors/ContentWriterParts.h"
#include "engine/si/descriptors/dvb/NetworkNameDescriptor.h"

namespace orv {

namespace {

void writeContent(TreeDoc& doc, NetworkNameDescriptor& descriptor, const ContentScope&) {
    writeNamedText(doc, "NetworkName", descriptor.getNetworkName());
}

}  // namespace

TreeWriterPtr newNetworkNameDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier) {
    return makeContentWriter<NetworkNameDescriptor>(descriptor, privateDataSpecifier, &writeContent);
}

}  // namespace orv
