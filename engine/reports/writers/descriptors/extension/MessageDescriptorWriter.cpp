/*
 * Reports one message as its id, language and text. The values are read straight from the
 * descriptor, with no loop and no name lookup, so the plain content writer is enough.
 */
#include "engine/reports/writers/descriptors/extension/MessageDescriptorWriter.h"

#include "engine/reports/writers/descriptors/ContentWriter.h"
#include "engine/reports/writers/descriptors/ContentWriterParts.h"
#include "engine/si/descriptors/extension/MessageDescriptor.h"

namespace orv {

namespace {

void writeContent(TreeDoc& doc, MessageDescriptor& descriptor, const ContentScope&) {
    // Three bytes leave no room for a terminator after a full code, so it goes through writeCode
    // and not a %s format.
    char code[3] = {};
    descriptor.getLanguage(code);
    doc.writeFormattedElement("MessageId", "%d", descriptor.getMessageId());
    writeCode(doc, "LanguageCode", code);
    writeText(doc, "Text", descriptor.getText());
}

}  // namespace

TreeWriterPtr newMessageDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier) {
    return makeContentWriter<MessageDescriptor>(descriptor, privateDataSpecifier, &writeContent);
}

}  // namespace orv
