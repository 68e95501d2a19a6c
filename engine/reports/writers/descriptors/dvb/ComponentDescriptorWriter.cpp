/*
 * Writes the single component that a component descriptor describes: its looked-up name first,
 * then the raw numbers the name came from, then language and text.
 */
#include "engine/reports/writers/descriptors/dvb/ComponentDescriptorWriter.h"

#include "engine/reports/writers/descriptors/ContentWriter.h"
#include "engine/reports/writers/descriptors/ContentWriterParts.h"
#include "engine/si/descriptors/dvb/ComponentDescriptor.h"

namespace orv {

namespace {

void writeContent(TreeDoc& doc, ComponentDescriptor& descriptor, const ContentScope& scope) {
    // The name tables come in through the scope, so the factory below uses makeNamedContentWriter,
    // as do the other writers here that read scope.names.
    DvbNames& names = *scope.names;
    const uint8_t streamContent = descriptor.getStreamContent();
    const uint8_t componentType = descriptor.getComponentType();
    // Three characters with no room for a terminator, so this must go to writeCode and never to a
    // "%s" format.
    char code[3] = {};
    descriptor.getLanguage(code);
    // The name needs both values, because the same component type means something else under
    // another stream content.
    doc.writeFormattedElement("Description", "%s", names.componentName(streamContent, componentType));
    doc.writeFormattedElement("StreamContent", "0x%02X", streamContent);
    doc.writeFormattedElement("ComponentType", "0x%02X", componentType);
    doc.writeFormattedElement("ComponentTag", "%d", descriptor.getComponentTag());
    writeCode(doc, "langCode", code);
    writeText(doc, "Text", descriptor.getText());
}

}  // namespace

TreeWriterPtr newComponentDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier) {
    return makeNamedContentWriter<ComponentDescriptor>(descriptor, privateDataSpecifier, &writeContent);
}

}  // namespace orv
