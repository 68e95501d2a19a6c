/*
 * Turns an audio stream descriptor into four sibling elements: the factory passes writeContent to
 * makeContentWriter, and writeContent reads the typed accessor without using the scope argument.
 */
#include "engine/reports/writers/descriptors/mpeg/AudioStreamDescriptorWriter.h"

#include "engine/reports/writers/descriptors/ContentWriter.h"
#include "engine/reports/writers/descriptors/ContentWriterParts.h"
#include "engine/si/descriptors/mpeg/AudioStreamDescriptor.h"

namespace orv {

namespace {

void writeContent(TreeDoc& doc, AudioStreamDescriptor& descriptor, const ContentScope&) {
    writeTrueFalse(doc, "FreeFormatFlag", descriptor.getFreeFormatFlag());
    // The numeric ID is reduced to a truth value before writing, so 0 is passed as false and 1 as
    // true.
    writeTrueFalse(doc, "ID", descriptor.getId() != 0);
    doc.writeFormattedElement("Layer", "%d", descriptor.getLayer());
    writeTrueFalse(doc, "VariableRateAudioIndicator", descriptor.getVariableRateAudioIndicator());
}

}  // namespace

TreeWriterPtr newAudioStreamDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier) {
    return makeContentWriter<AudioStreamDescriptor>(descriptor, privateDataSpecifier, &writeContent);
}

}  // namespace orv
