/*
 * Writes the single identifier of a parsed AncillaryDataDescriptor, with the text from the scope's
 * name tables and the number side by side.
 */
#include "engine/reports/writers/descriptors/dvb/AncillaryDataDescriptorWriter.h"

#include "engine/reports/writers/descriptors/ContentWriter.h"
#include "engine/reports/writers/descriptors/ContentWriterParts.h"
#include "engine/si/descriptors/dvb/AncillaryDataDescriptor.h"

namespace orv {

namespace {

void writeContent(TreeDoc& doc, AncillaryDataDescriptor& descriptor, const ContentScope& scope) {
    DvbNames& names = *scope.names;
    // The one-byte value feeds both the lookup and the hex output, so the number still identifies
    // the field whatever text the lookup gives.
    const uint8_t identifier = static_cast<uint8_t>(descriptor.getAncillaryDataIdentifier());
    doc.writeFormattedElement("AncillaryDataId", "%s (0x%02X)", names.ancillaryDataName(identifier), identifier);
}

}  // namespace

TreeWriterPtr newAncillaryDataDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier) {
    return makeNamedContentWriter<AncillaryDataDescriptor>(descriptor, privateDataSpecifier, &writeContent);
}

}  // namespace orv
