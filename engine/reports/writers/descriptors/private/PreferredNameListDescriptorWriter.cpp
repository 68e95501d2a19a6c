/*
 * Writes a preferred name list as nested elements, one "AlternateNames" per language entry with
 * its names inside. Two cursors drive it: the descriptor steps through the languages, and the
 * reader it returns steps through the names of the current one.
 */
#include "engine/reports/writers/descriptors/private/PreferredNameListDescriptorWriter.h"

#include "engine/reports/writers/descriptors/ContentWriter.h"
#include "engine/reports/writers/descriptors/ContentWriterParts.h"
#include "engine/si/descriptors/private/PreferredNameListDescriptor.h"

namespace orv {

namespace {

void writeContent(TreeDoc& doc, PreferredNameListDescriptor& descriptor, const ContentScope&) {
    for (; descriptor.hasEntry(); descriptor.next()) {
        // Declared inside the loop so that each entry starts from zeroed bytes. The three
        // characters have no terminator, so the array must not be printed as a C string.
        char code[3] = {};
        descriptor.getLanguage(code);
        doc.startElement(0, 0, "AlternateNames");
        writeCode(doc, "LanguageCode", code);
        doc.writeFormattedElement("NameCount", "%d", descriptor.getNameCount());
        // Without a reader the entry still shows its language and the count the descriptor
        // reports. The names are read before descriptor.next() leaves this language.
        if (PreferredNameReader* names = descriptor.getNames(); names != nullptr) {
            for (; names->hasNext(); names->next()) {
                doc.startElement(0, 0, "Name");
                doc.writeFormattedElement("NameId", "%d", names->getNameId());
                writeText(doc, "Name", names->getName());
                doc.endElement();
            }
        }
        doc.endElement();
    }
}

}  // namespace

TreeWriterPtr newPreferredNameListDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier) {
    return makeContentWriter<PreferredNameListDescriptor>(descriptor, privateDataSpecifier, &writeContent);
}

}  // namespace orv
