/*
 * Prints network names by language, and supplies the entry loop that the bouquet name writer uses
 * too. Only the name of the inner element differs between the two callers, so a change to the loop
 * alters both reports.
 */
#include "engine/reports/writers/descriptors/dvb/MultilingualNetworkNameDescriptorWriter.h"

#include "engine/reports/writers/descriptors/ContentWriter.h"
#include "engine/reports/writers/descriptors/ContentWriterParts.h"
#include "engine/si/descriptors/dvb/MultilingualNetworkNameDescriptor.h"

namespace orv {

namespace {

void writeContent(TreeDoc& doc, MultilingualNetworkNameDescriptor& descriptor, const ContentScope&) {
    writeMultilingualNames(doc, descriptor, "NetworkName");
}

}  // namespace

void writeMultilingualNames(TreeDoc& doc, MultilingualNetworkNameDescriptor& descriptor, const char* nameElement) {
    // Starts at the descriptor's current entry and uses up its cursor; a descriptor without
    // entries adds nothing to the tree.
    for (; descriptor.hasEntry(); descriptor.next()) {
        char code[3] = {};
        descriptor.getLanguage(code);
        doc.startElement(0, 0, "Name");
        writeCode(doc, "LanguageCode", code);
        writeNamedText(doc, nameElement, descriptor.getName());
        doc.endElement();
    }
}

TreeWriterPtr newMultilingualNetworkNameDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier) {
    return makeContentWriter<MultilingualNetworkNameDescriptor>(descriptor, privateDataSpecifier, &writeContent);
}

}  // namespace orv
