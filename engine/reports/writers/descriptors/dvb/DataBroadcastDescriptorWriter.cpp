/*
 * Writes a data broadcast descriptor as its named broadcast id, component tag, selector bytes,
 * language and text, with the id also choosing how the selector bytes are rendered.
 */
#include "engine/reports/writers/descriptors/dvb/DataBroadcastDescriptorWriter.h"

#include "engine/reports/writers/descriptors/ContentWriter.h"
#include "engine/reports/writers/descriptors/ContentWriterParts.h"
#include "engine/si/descriptors/dvb/DataBroadcastDescriptor.h"

namespace orv {

namespace {

void writeContent(TreeDoc& doc, DataBroadcastDescriptor& descriptor, const ContentScope& scope) {
    DvbNames& names = *scope.names;
    constexpr uint16_t kMhegBootApplications = 0x0106;
    const uint16_t dataBroadcastId = descriptor.getDataBroadcastId();
    const uint8_t componentTag = descriptor.getComponentTag();
    // %02X is a minimum width, so 0x000A prints as 0x0A while 0x0106 prints in full as 0x106.
    doc.writeFormattedElement("DataBroadcastId", "%s (0x%02X)", names.dataBroadcastIdName(dataBroadcastId), dataBroadcastId);
    // Tag 0 is reported as "NotUsed (0)"; every other tag prints as a bare number.
    if (componentTag == 0) {
        doc.writeFormattedElement("ComponentTag", "NotUsed (%d)", componentTag);
    } else {
        doc.writeFormattedElement("ComponentTag", "%d", componentTag);
    }
    uint16_t length = 0;
    const uint8_t* selector = descriptor.getSelector(length);
    // The element name is the same in both branches; only the rendering differs, as characters for
    // this id and as hex for the rest. The length was set by getSelector just above.
    if (dataBroadcastId == kMhegBootApplications) {
        writeDumpRun(doc, "SelectorBytes", selector, length);
    } else {
        writeHexRun(doc, "SelectorBytes", selector, length);
    }
    // Three characters without a terminator, which is why writeCode takes them.
    char code[3] = {};
    descriptor.getLanguage(code);
    writeCode(doc, "LanguageCode", code);
    writeText(doc, "Text", descriptor.getText());
}

}  // namespace

TreeWriterPtr newDataBroadcastDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier) {
    return makeNamedContentWriter<DataBroadcastDescriptor>(descriptor, privateDataSpecifier, &writeContent);
}

}  // namespace orv
