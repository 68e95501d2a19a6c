/*
 * Reports the group-of-pictures properties of a stream as two numeric flags and a length, taken
 * straight from the typed accessor.
 */
#include "engine/reports/writers/descriptors/mpeg/IBPDescriptorWriter.h"

#include "engine/reports/writers/descriptors/ContentWriter.h"
#include "engine/reports/writers/descriptors/ContentWriterParts.h"
#include "engine/si/descriptors/mpeg/IBPDescriptor.h"

namespace orv {

namespace {

void writeContent(TreeDoc& doc, IBPDescriptor& descriptor, const ContentScope&) {
    // Flags are written as the digits 0 or 1, not through writeTrueFalse as in the audio stream
    // writer.
    doc.writeFormattedElement("ClosedGOPFlag", "%d", descriptor.getClosedGopFlag() ? 1 : 0);
    doc.writeFormattedElement("IdenticalGOPFlag", "%d", descriptor.getIdenticalGopFlag() ? 1 : 0);
    // The length counts pictures and is not a duration.
    doc.writeFormattedElement("MaxGOPLength", "%d", descriptor.getMaxGopLength());
}

}  // namespace

TreeWriterPtr newIBPDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier) {
    return makeContentWriter<IBPDescriptor>(descriptor, privateDataSpecifier, &writeContent);
}

}  // namespace orv
