/*
 * Writes a target background grid descriptor as three decimal elements: the two sizes, then the
 * aspect ratio information. The factory hands writeContent to the shared content writer, which
 * supplies the document and the typed descriptor.
 */
#include "engine/reports/writers/descriptors/mpeg/TargetBackgroundGridDescriptorWriter.h"

#include "engine/reports/writers/descriptors/ContentWriter.h"
#include "engine/reports/writers/descriptors/ContentWriterParts.h"
#include "engine/si/descriptors/mpeg/TargetBackgroundGridDescriptor.h"

namespace orv {

namespace {

void writeContent(TreeDoc& doc, TargetBackgroundGridDescriptor& descriptor, const ContentScope&) {
    // The fields go out as plain integers with no name lookup, so the ContentScope is left unused.
    doc.writeFormattedElement("HorizontalSize", "%d", descriptor.getHorizontalSize());
    doc.writeFormattedElement("VerticalSize", "%d", descriptor.getVerticalSize());
    doc.writeFormattedElement("AspectRatio", "%d", descriptor.getAspectRatioInformation());
}

}  // namespace

TreeWriterPtr newTargetBackgroundGridDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier) {
    return makeContentWriter<TargetBackgroundGridDescriptor>(descriptor, privateDataSpecifier, &writeContent);
}

}  // namespace orv
