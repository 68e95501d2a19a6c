/*
 * Reports a link to a resource named by a URI. The linkage type is read first because it decides
 * later whether a polling interval is written between the URI and the private bytes. Its text
 * comes from a content_texts table, so no scope names are needed.
 */
#include "engine/reports/writers/descriptors/extension/URILinkageDescriptorWriter.h"

#include "engine/reports/writers/descriptors/ContentTexts.h"
#include "engine/reports/writers/descriptors/ContentWriter.h"
#include "engine/reports/writers/descriptors/ContentWriterParts.h"
#include "engine/si/descriptors/extension/URILinkageDescriptor.h"

namespace orv {

namespace {

void writeContent(TreeDoc& doc, URILinkageDescriptor& descriptor, const ContentScope&) {
    const uint8_t linkageType = descriptor.getUriLinkageType();
    doc.writeFormattedElement("LinkageType", "%s (%d)", lookupName(content_texts::kUriLinkageType, linkageType),
                              linkageType);
    uint16_t length = 0;
    const uint8_t* uri = descriptor.getUri(length);
    writeDumpRun(doc, "URI", uri, length);
    // Types 0x00 (online SDT) and 0x01 (IPTV SD&S) carry a polling interval.
    if (linkageType <= 0x01) doc.writeFormattedElement("MinPollingInterval", "%d", descriptor.getMinPollingInterval());
    // This call replaces the length left by getUri, so the URI has to be written before it.
    const uint8_t* privateBytes = descriptor.getPrivateData(length);
    writeDumpRun(doc, "PrivateBytes", privateBytes, length);
}

}  // namespace

TreeWriterPtr newURILinkageDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier) {
    return makeContentWriter<URILinkageDescriptor>(descriptor, privateDataSpecifier, &writeContent);
}

}  // namespace orv
