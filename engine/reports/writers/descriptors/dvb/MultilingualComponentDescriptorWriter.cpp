/*
 * Prints a component tag and its descriptions by language. The tag belongs to the whole descriptor
 * and is written once, before the cursor loop that gives each entry its own element.
 */
#include "engine/reports/writers/descriptors/dvb/MultilingualComponentDescriptorWriter.h"

#include "engine/reports/writers/descriptors/ContentWriter.h"
#include "engine/reports/writers/descriptors/ContentWriterParts.h"
#include "engine/si/descriptors/dvb/MultilingualComponentDescriptor.h"

namespace orv {

namespace {

void writeContent(TreeDoc& doc, MultilingualComponentDescriptor& descriptor, const ContentScope&) {
    doc.writeFormattedElement("ComponentTag", "%d", descriptor.getComponentTag());
    for (; descriptor.hasEntry(); descriptor.next()) {
        // Declared inside the loop, so each entry starts from zeroed characters and not from the
        // previous language. There is no terminator.
        char code[3] = {};
        descriptor.getLanguage(code);
        doc.startElement(0, 0, "TextDescription");
        writeCode(doc, "LanguageCode", code);
        writeText(doc, "Text", descriptor.getText());
        doc.endElement();
    }
}

}  // namespace

TreeWriterPtr newMultilingualComponentDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier) {
    return makeContentWriter<MultilingualComponentDescriptor>(descriptor, privateDataSpecifier, &writeContent);
}

}  // namespace orv
