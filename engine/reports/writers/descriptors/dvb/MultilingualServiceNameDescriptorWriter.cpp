/*
 * Prints provider and service names by language. Each pass of the cursor loop opens one element,
 * fills it from the current entry and closes it before next() moves the cursor, so the elements
 * stay siblings.
 */
#include "engine/reports/writers/descriptors/dvb/MultilingualServiceNameDescriptorWriter.h"

#include "engine/reports/writers/descriptors/ContentWriter.h"
#include "engine/reports/writers/descriptors/ContentWriterParts.h"
#include "engine/si/descriptors/dvb/MultilingualServiceNameDescriptor.h"

namespace orv {

namespace {

void writeContent(TreeDoc& doc, MultilingualServiceNameDescriptor& descriptor, const ContentScope&) {
    for (; descriptor.hasEntry(); descriptor.next()) {
        char code[3] = {};
        descriptor.getLanguage(code);
        doc.startElement(0, 0, "Name");
        writeCode(doc, "LanguageCode", code);
        // Each text is written before the next is decoded: the parser keeps one decoded text at a time.
        writeNamedText(doc, "ProviderName", descriptor.getServiceProviderName());
        // Must stay a separate call after the provider name: fetching both texts first would leave
        // the provider pointer referring to a text that has been replaced.
        writeNamedText(doc, "ServiceName", descriptor.getServiceName());
        doc.endElement();
    }
}

}  // namespace

TreeWriterPtr newMultilingualServiceNameDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier) {
    return makeContentWriter<MultilingualServiceNameDescriptor>(descriptor, privateDataSpecifier, &writeContent);
}

}  // namespace orv
