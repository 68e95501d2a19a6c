/*
 * Reports the multiplex buffer descriptor as a validity flag followed by the lower and upper
 * offset bounds, all as plain numbers that need no names from the scope.
 */
#include "engine/reports/writers/descriptors/mpeg/MultiplexBufferUtilisationDescriptorWriter.h"

#include "engine/reports/writers/descriptors/ContentWriter.h"
#include "engine/reports/writers/descriptors/ContentWriterParts.h"
#include "engine/si/descriptors/mpeg/MultiplexBufferUtilisationDescriptor.h"

namespace orv {

namespace {

void writeContent(TreeDoc& doc, MultiplexBufferUtilisationDescriptor& descriptor, const ContentScope&) {
    // The flag does not control the lines below: the bounds are written even when it is 0, so a
    // reader of the report has to check BoundValid first.
    doc.writeFormattedElement("BoundValid", "%d", descriptor.getBoundValidFlag() ? 1 : 0);
    doc.writeFormattedElement("LTWOffsetLowerBound", "%d", descriptor.getLtwOffsetLowerBound());
    doc.writeFormattedElement("LTWOffsetUpperBound", "%d", descriptor.getLtwOffsetUpperBound());
}

}  // namespace

TreeWriterPtr newMultiplexBufferUtilisationDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier) {
    return makeContentWriter<MultiplexBufferUtilisationDescriptor>(descriptor, privateDataSpecifier, &writeContent);
}

}  // namespace orv
