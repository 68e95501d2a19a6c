/*
 * Reports a registration descriptor as its format identifier, named through the scope's table,
 * followed by the identification bytes in hex.
 */
#include "engine/reports/writers/descriptors/mpeg/RegistrationDescriptorWriter.h"

#include "engine/reports/writers/descriptors/ContentWriter.h"
#include "engine/reports/writers/descriptors/ContentWriterParts.h"
#include "engine/si/descriptors/mpeg/RegistrationDescriptor.h"

namespace orv {

namespace {

void writeContent(TreeDoc& doc, RegistrationDescriptor& descriptor, const ContentScope& scope) {
    DvbNames& names = *scope.names;
    const uint32_t formatIdentifier = descriptor.getFormatIdentifier();
    // The identifier is usually four ASCII characters: "AC-3" is 0x41432D33 and is written with
    // all eight digits, since the 4 in the format only pads shorter values.
    doc.writeFormattedElement("FormatIdentifier", "%s (0x%04X)", names.formatIdentifierName(formatIdentifier),
                              formatIdentifier);
    uint16_t length = 0;
    // Sets length for the call below.
    const uint8_t* info = descriptor.getAdditionalIdentificationInfo(length);
    writeHexRun(doc, "AdditionalIdentificationInfo", info, length);
}

}  // namespace

TreeWriterPtr newRegistrationDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier) {
    return makeNamedContentWriter<RegistrationDescriptor>(descriptor, privateDataSpecifier, &writeContent);
}

}  // namespace orv
