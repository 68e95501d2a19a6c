/*
 * Writes a video window descriptor as its two offsets and its priority, all decimal. The factory
 * passes writeContent to the shared content writer, which calls it with the typed descriptor.
 */
#include "engine/reports/writers/descriptors/mpeg/VideoWindowDescriptorWriter.h"

#include "engine/reports/writers/descriptors/ContentWriter.h"
#include "engine/reports/writers/descriptors/ContentWriterParts.h"
#include "engine/si/descriptors/mpeg/VideoWindowDescriptor.h"

namespace orv {

namespace {

void writeContent(TreeDoc& doc, VideoWindowDescriptor& descriptor, const ContentScope&) {
    doc.writeFormattedElement("HorizontalOffset", "%d", descriptor.getHorizontalOffset());
    doc.writeFormattedElement("VerticalOffset", "%d", descriptor.getVerticalOffset());
    doc.writeFormattedElement("WindowPriority", "%d", descriptor.getWindowPriority());
}

}  // namespace

// The template argument must be the type that writeContent takes, since the function's address is
// passed along with it.
TreeWriterPtr newVideoWindowDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier) {
    return makeContentWriter<VideoWindowDescriptor>(descriptor, privateDataSpecifier, &writeContent);
}

}  // namespace orv
