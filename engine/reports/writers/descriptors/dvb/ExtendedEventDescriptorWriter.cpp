/*
 * Writes one extended event descriptor: its place in the series, its language, the itemised pairs
 * and the remaining free text.
 */
#include "engine/reports/writers/descriptors/dvb/ExtendedEventDescriptorWriter.h"

#include "engine/reports/writers/descriptors/ContentWriter.h"
#include "engine/reports/writers/descriptors/ContentWriterParts.h"
#include "engine/si/descriptors/dvb/ExtendedEventDescriptor.h"

namespace orv {

namespace {

void writeContent(TreeDoc& doc, ExtendedEventDescriptor& descriptor, const ContentScope&) {
    char code[3] = {};
    descriptor.getLanguage(code);
    // A long event text may be split over several descriptors. Number 0 with last number 2 marks
    // the first of three; each is written on its own and nothing is joined here.
    doc.writeFormattedElement("DescriptorNumber", "%d", descriptor.getDescriptorNumber());
    doc.writeFormattedElement("LastDescriptorNumber", "%d", descriptor.getLastDescriptorNumber());
    writeCode(doc, "LanguageCode", code);
    // Items have their own cursor, and description and text must both be read before nextItem() or
    // the pair would be split.
    for (; descriptor.hasItem(); descriptor.nextItem()) {
        doc.startElement(0, 0, "ItemisedText");
        writeText(doc, "Description", descriptor.getItemDescription());
        writeText(doc, "Text", descriptor.getItem());
        doc.endElement();
    }
    writeText(doc, "NonItemisedText", descriptor.getText());
}

}  // namespace

TreeWriterPtr newExtendedEventDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier) {
    return makeContentWriter<ExtendedEventDescriptor>(descriptor, privateDataSpecifier, &writeContent);
}

}  // namespace orv
