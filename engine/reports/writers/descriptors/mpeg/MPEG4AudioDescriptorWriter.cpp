/*
 * Reports the single coded value of an MPEG-4 audio descriptor as a name with its number, taking
 * the name from the scope's table through makeNamedContentWriter.
 */
#include "engine/reports/writers/descriptors/mpeg/MPEG4AudioDescriptorWriter.h"

#include "engine/reports/writers/descriptors/ContentWriter.h"
#include "engine/reports/writers/descriptors/ContentWriterParts.h"
#include "engine/si/descriptors/mpeg/MPEG4AudioDescriptor.h"

namespace orv {

namespace {

void writeContent(TreeDoc& doc, MPEG4AudioDescriptor& descriptor, const ContentScope& scope) {
    DvbNames& names = *scope.names;
    // Profile and level form one combined code, so the byte is looked up whole and not split into
    // two parts.
    const uint8_t profileAndLevel = descriptor.getMpeg4AudioProfileAndLevel();
    doc.writeFormattedElement("profile_and_level", "%s (0x%02X)", names.mpeg4AudioProfileName(profileAndLevel),
                              profileAndLevel);
}

}  // namespace

TreeWriterPtr newMPEG4AudioDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier) {
    return makeNamedContentWriter<MPEG4AudioDescriptor>(descriptor, privateDataSpecifier, &writeContent);
}

}  // namespace orv
