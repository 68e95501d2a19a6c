/*
 * Prints teletext pages by language. Each pass of the cursor loop turns the current entry into one
 * element, with the type name taken from scope.names, which is why the factory uses the named
 * maker.
 */
#include "engine/reports/writers/descriptors/dvb/TeletextDescriptorWriter.h"

#include "engine/reports/writers/descriptors/ContentWriter.h"
#include "engine/reports/writers/descriptors/ContentWriterParts.h"
#include "engine/si/descriptors/dvb/TeletextDescriptor.h"

namespace orv {

namespace {

void writeContent(TreeDoc& doc, TeletextDescriptor& descriptor, const ContentScope& scope) {
    DvbNames& names = *scope.names;
    for (; descriptor.hasEntry(); descriptor.next()) {
        char code[3] = {};
        descriptor.getLanguage(code);
        // The cast gives the lookup and the printed number the same eight-bit value.
        const uint8_t teletextType = static_cast<uint8_t>(descriptor.getTeletextType());
        doc.startElement(0, 0, "TeletextService");
        writeCode(doc, "LanguageCode", code);
        doc.writeFormattedElement("TeletextType", "%s (0x%02X)", names.teletextTypeName(teletextType), teletextType);
        // The accessor gives the magazine as 1 to 8 (a coded 0 is magazine 8).
        doc.writeFormattedElement("MagazineNumber", "%X", descriptor.getTeletextMagazineNumber());
        // Teletext page numbers are pairs of hex digits, so they are printed in hex: 0x88 stays
        // readable as page 88, where decimal would show 136.
        doc.writeFormattedElement("PageNumber", "0x%02X", descriptor.getTeletextPageNumber());
        doc.endElement();
    }
}

}  // namespace

TreeWriterPtr newTeletextDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier) {
    return makeNamedContentWriter<TeletextDescriptor>(descriptor, privateDataSpecifier, &writeContent);
}

}  // namespace orv
