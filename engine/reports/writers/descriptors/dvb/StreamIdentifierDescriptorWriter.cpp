/*
 * Prints the component tag in decimal, the same form the multilingual component writer uses, so
 * the two reports can be matched by eye.
 */
#include "engine/reports/writers/descriptors/dvb/StreamIdentifierDescriptorWriter.h"

#include "engine/reports/writers/descriptors/ContentWriter.h"
#include "engine/reports/writers/descriptors/ContentWriterParts.h"
#include "engine/si/descriptors/dvb/StreamIdentifierDescriptor.h"

namespace orv {

namespace {

void writeContent(TreeDoc& doc, StreamIdentifierDescriptor& descriptor, const ContentScope&) {
    doc.writeFormattedElement("ComponentTag", "%d", descriptor.getComponentTag());
}

}  // namespace

TreeWriterPtr newStreamIdentifierDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier) {
    return makeContentWriter<StreamIdentifierDescriptor>(descriptor, privateDataSpecifier, &writeContent);
}

}  // namespace orv
