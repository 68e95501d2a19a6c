/*
 * Writes the name id of a preferred name identifier descriptor as its single element, through the
 * shared content writer.
 */
#include "engine/reports/writers/descriptors/private/PreferredNameIdentifierDescriptorWriter.h"

#include "engine/reports/writers/descriptors/ContentWriter.h"
#include "engine/reports/writers/descriptors/ContentWriterParts.h"
#include "engine/si/descriptors/private/PreferredNameIdentifierDescriptor.h"

namespace orv {

namespace {

void writeContent(TreeDoc& doc, PreferredNameIdentifierDescriptor& descriptor, const ContentScope&) {
    // Just the number is written; the matching text is not looked up, as the id alone is what this
    // descriptor supplies here.
    doc.writeFormattedElement("NameId", "%d", descriptor.getNameId());
}

}  // namespace

TreeWriterPtr newPreferredNameIdentifierDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier) {
    return makeContentWriter<PreferredNameIdentifierDescriptor>(descriptor, privateDataSpecifier, &writeContent);
}

}  // namespace orv
