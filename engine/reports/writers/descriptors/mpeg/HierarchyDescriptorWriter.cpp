/*
 * Writes the four hierarchy fields as plain decimal numbers; no name lookup is involved, so
 * writeContent ignores its scope and the factory uses makeContentWriter.
 */
#include "engine/reports/writers/descriptors/mpeg/HierarchyDescriptorWriter.h"

#include "engine/reports/writers/descriptors/ContentWriter.h"
#include "engine/reports/writers/descriptors/ContentWriterParts.h"
#include "engine/si/descriptors/mpeg/HierarchyDescriptor.h"

namespace orv {

namespace {

void writeContent(TreeDoc& doc, HierarchyDescriptor& descriptor, const ContentScope&) {
    doc.writeFormattedElement("HierarchyType", "%d", descriptor.getHierarchyType());
    doc.writeFormattedElement("HierarchyLayerIndex", "%d", descriptor.getHierarchyLayerIndex());
    // Refers to the layer that must be available before this one can be decoded, so it is to be
    // matched with the HierarchyLayerIndex of another stream's descriptor.
    doc.writeFormattedElement("HierarchyEmbeddedLayerIndex", "%d", descriptor.getHierarchyEmbeddedLayerIndex());
    doc.writeFormattedElement("HierarchyChannel", "%d", descriptor.getHierarchyChannel());
}

}  // namespace

TreeWriterPtr newHierarchyDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier) {
    return makeContentWriter<HierarchyDescriptor>(descriptor, privateDataSpecifier, &writeContent);
}

}  // namespace orv
