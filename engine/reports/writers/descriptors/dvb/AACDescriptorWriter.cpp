/*
 * Turns a parsed AACDescriptor into report elements. The factory function binds writeContent to
 * the descriptor through makeNamedContentWriter, and writeContent takes its name tables from the
 * scope it is handed.
 */
#include "engine/reports/writers/descriptors/dvb/AACDescriptorWriter.h"

#include "engine/reports/writers/descriptors/ContentWriter.h"
#include "engine/reports/writers/descriptors/ContentWriterParts.h"
#include "engine/si/descriptors/dvb/AACDescriptor.h"

namespace orv {

namespace {

// scope.names is dereferenced without a check, so it must be set before this runs.
void writeContent(TreeDoc& doc, AACDescriptor& descriptor, const ContentScope& scope) {
    DvbNames& names = *scope.names;
    // AAC types are named through the general component table, which is keyed by stream content
    // and type: type 0x01 is looked up as the pair (6, 0x01).
    constexpr uint8_t kAacStreamContent = 6;
    const uint8_t profileAndLevel = static_cast<uint8_t>(descriptor.getProfileAndLevel());
    const bool typeFlag = descriptor.getAacTypeFlag();
    doc.writeFormattedElement("profile_and_level", "%s (0x%02X)", names.mpeg4AudioProfileName(profileAndLevel),
                              profileAndLevel);
    writeTrueFalse(doc, "TypeFlag", typeFlag);
    if (typeFlag) {
        const uint8_t aacType = static_cast<uint8_t>(descriptor.getAacType());
        doc.writeFormattedElement("AAC_type", "%s (0x%02X)", names.componentName(kAacStreamContent, aacType), aacType);
    } else {
        // The type is read only when its flag is set; otherwise the element goes through
        // writeEmpty, so no value is shown for it.
        writeEmpty(doc, "AAC_type");
    }
    uint16_t length = 0;
    const uint8_t* additional = descriptor.getAdditionalInfo(length);
    writeHexRun(doc, "AdditionalBytes", additional, length);
}

}  // namespace

TreeWriterPtr newAACDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier) {
    return makeNamedContentWriter<AACDescriptor>(descriptor, privateDataSpecifier, &writeContent);
}

}  // namespace orv
