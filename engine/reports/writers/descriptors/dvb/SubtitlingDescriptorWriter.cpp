/*
 * Prints subtitle services by language. For each entry writeContent reads the language and type,
 * resolves the type through scope.names, and writes both page ids, so the factory uses the named
 * maker.
 */
#include "engine/reports/writers/descriptors/dvb/SubtitlingDescriptorWriter.h"

#include "engine/reports/writers/descriptors/ContentWriter.h"
#include "engine/reports/writers/descriptors/ContentWriterParts.h"
#include "engine/si/descriptors/dvb/SubtitlingDescriptor.h"

namespace orv {

namespace {

void writeContent(TreeDoc& doc, SubtitlingDescriptor& descriptor, const ContentScope& scope) {
    DvbNames& names = *scope.names;
    // Subtitling types are named as component types of stream content 3, so the general component
    // name table serves and no separate subtitling table is needed.
    constexpr uint8_t kSubtitleStreamContent = 3;
    for (; descriptor.hasEntry(); descriptor.next()) {
        char code[3] = {};
        descriptor.getLanguage(code);
        // Narrowed to eight bits for the lookup and the print; the format still pads to four
        // digits, so 0x10 shows as 0x0010.
        const uint8_t subtitlingType = static_cast<uint8_t>(descriptor.getSubtitlingType());
        doc.startElement(0, 0, "SubtitleService");
        writeCode(doc, "LanguageCode", code);
        doc.writeFormattedElement("SubtitlingType", "%s (0x%04X)", names.componentName(kSubtitleStreamContent, subtitlingType),
                                  subtitlingType);
        doc.writeFormattedElement("CompositionPageId", "0x%04X", descriptor.getCompositionPageId());
        doc.writeFormattedElement("AncillaryPageId", "0x%04X", descriptor.getAncillaryPageId());
        doc.endElement();
    }
}

}  // namespace

TreeWriterPtr newSubtitlingDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier) {
    return makeNamedContentWriter<SubtitlingDescriptor>(descriptor, privateDataSpecifier, &writeContent);
}

}  // namespace orv
