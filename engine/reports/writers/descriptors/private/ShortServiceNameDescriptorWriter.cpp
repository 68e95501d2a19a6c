/*
 * Writes the short service name as a single "Name" element through the shared content writer.
 */
#include "engine/reports/writers/descriptors/private/ShortServiceNameDescriptorWriter.h"

#include "engine/reports/writers/descriptors/ContentWriter.h"
#include "engine/reports/writers/descriptors/ContentWriterParts.h"
#include "engine/si/descriptors/private/ShortServiceNameDescriptor.h"

namespace orv {

namespace {

void writeContent(TreeDoc& doc, ShortServiceNameDescriptor& descriptor, const ContentScope&) {
    // The name goes through writeText, the helper the other descriptor writers use for broadcast
    // text, rather than through a printf format.
    writeText(doc, "Name", descriptor.getName());
}

}  // namespace

TreeWriterPtr newShortServiceNameDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier) {
    return makeContentWriter<ShortServiceNameDescriptor>(descriptor, privateDataSpecifier, &writeContent);
}

}  // namespace orv
