/*
 * Writes the single identifier of a parsed AdaptationFieldDataDescriptor, as text from the scope's
 * name tables followed by the raw value.
 */
#include "engine/reports/writers/descriptors/dvb/AdaptationFieldDataDescriptorWriter.h"

#include "engine/reports/writers/descriptors/ContentWriter.h"
#include "engine/reports/writers/descriptors/ContentWriterParts.h"
#include "engine/si/descriptors/dvb/AdaptationFieldDataDescriptor.h"

namespace orv {

namespace {

void writeContent(TreeDoc& doc, AdaptationFieldDataDescriptor& descriptor, const ContentScope& scope) {
    DvbNames& names = *scope.names;
    // Narrowed to one byte, so the name lookup and the two hex digits work from the same value:
    // 0x03 is looked up as 3 and printed as "(0x03)".
    const uint8_t identifier = static_cast<uint8_t>(descriptor.getAdaptationFieldDataIdentifier());
    doc.writeFormattedElement("AdaptationFieldDataId", "%s (0x%02X)", names.adaptationFieldDataName(identifier),
                              identifier);
}

}  // namespace

TreeWriterPtr newAdaptationFieldDataDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier) {
    return makeNamedContentWriter<AdaptationFieldDataDescriptor>(descriptor, privateDataSpecifier, &writeContent);
}

}  // namespace orv
