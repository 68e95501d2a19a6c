/*
 * Writes one Language element for each entry left in the descriptor, moving the accessor's own
 * cursor forward as it goes.
 */
#include "engine/reports/writers/descriptors/mpeg/ISO639LanguageDescriptorWriter.h"

#include "engine/reports/writers/descriptors/ContentWriter.h"
#include "engine/reports/writers/descriptors/ContentWriterParts.h"
#include "engine/si/descriptors/mpeg/ISO639LanguageDescriptor.h"

namespace orv {

namespace {

void writeContent(TreeDoc& doc, ISO639LanguageDescriptor& descriptor, const ContentScope& scope) {
    DvbNames& names = *scope.names;
    // The loop does not rewind the cursor first, so entries already passed are not written.
    for (; descriptor.hasEntry(); descriptor.next()) {
        // The array holds exactly three letters with no room for a terminating zero, so it must
        // not be treated as a C string.
        char code[3] = {};
        descriptor.getLanguage(code);
        const uint8_t audioType = static_cast<uint8_t>(descriptor.getAudioType());
        doc.startElement(0, 0, "Language");
        writeCode(doc, "LanguageCode", code);
        doc.writeFormattedElement("AudioType", "%s (%d)", names.audioTypeName(audioType), audioType);
        doc.endElement();
    }
}

}  // namespace

TreeWriterPtr newISO639LanguageDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier) {
    return makeNamedContentWriter<ISO639LanguageDescriptor>(descriptor, privateDataSpecifier, &writeContent);
}

}  // namespace orv
