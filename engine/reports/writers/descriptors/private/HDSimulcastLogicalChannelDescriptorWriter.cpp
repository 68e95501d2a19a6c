/*
 * Writes the channel entries of an HD simulcast descriptor through the loop shared with the plain
 * logical channel descriptor, so both give the same "Service" elements.
 */
#include "engine/reports/writers/descriptors/private/HDSimulcastLogicalChannelDescriptorWriter.h"

#include "engine/reports/writers/descriptors/ContentWriter.h"
#include "engine/reports/writers/descriptors/ContentWriterParts.h"
#include "engine/reports/writers/descriptors/private/LogicalChannelDescriptorWriter.h"
#include "engine/si/descriptors/private/HDSimulcastLogicalChannelDescriptor.h"
#include "engine/si/descriptors/private/LogicalChannelDescriptor.h"

namespace orv {

namespace {

void writeContent(TreeDoc& doc, HDSimulcastLogicalChannelDescriptor& descriptor, const ContentScope&) {
    // The visible flag is requested unconditionally here, whereas the plain logical channel writer
    // decides it from the private data specifier.
    writeLogicalChannels(doc, descriptor, true);
}

}  // namespace

TreeWriterPtr newHDSimulcastLogicalChannelDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier) {
    return makeContentWriter<HDSimulcastLogicalChannelDescriptor>(descriptor, privateDataSpecifier, &writeContent);
}

}  // namespace orv
