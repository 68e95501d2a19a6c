/*
 * Prints the language, name and text of one event. There is no cursor loop, since the descriptor
 * carries one language.
 */
#include "engine/reports/writers/descriptors/dvb/ShortEventDescriptorWriter.h"

#include "engine/reports/writers/descriptors/ContentWriter.h"
#include "engine/reports/writers/descriptors/ContentWriterParts.h"
#include "engine/si/descriptors/dvb/ShortEventDescriptor.h"

namespace orv {

namespace {

void writeContent(TreeDoc& doc, ShortEventDescriptor& descriptor, const ContentScope&) {
    char code[3] = {};
    descriptor.getLanguage(code);
    writeCode(doc, "LanguageCode", code);
    // The name is written before getText is called, which suits a parser that keeps one decoded
    // text at a time.
    writeText(doc, "EventName", descriptor.getEventName());
    writeText(doc, "Text", descriptor.getText());
}

}  // namespace

TreeWriterPtr newShortEventDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier) {
    return makeContentWriter<ShortEventDescriptor>(descriptor, privateDataSpecifier, &writeContent);
}

}  // namespace orv
