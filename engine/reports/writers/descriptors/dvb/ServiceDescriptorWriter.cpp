#include "engine/reports/writers/descriptors/dvb/ServiceDescriptorWriter.h"

#include "engine/reports/writers/descriptors/ContentWriter.h"
#include "engine/reports/writers/descriptors/ContentWriterParts.h"
#include "engine/si/descriptors/dvb/ServiceDescriptor.h"

namespace orv {

namespace {

void writeContent(TreeDoc& doc, ServiceDescriptor& descriptor, const ContentScope& scope) {
    DvbNames& names = *scope.names;
    const uint8_t serviceType = descriptor.getServiceType();
    doc.writeFormattedElement("Type", "%s (0x%02X)", names.serviceTypeName(serviceType), serviceType);
    // Each text is written before the next is decoded: the parser keeps one decoded text at a time.
    writeNamedText(doc, "ProviderName", descriptor.getServiceProviderName());
    writeNamedText(doc, "ServiceName", descriptor.getServiceName());
}

}  // namespace

TreeWriterPtr newServiceDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier) {
    return makeNamedContentWriter<ServiceDescriptor>(descriptor, privateDataSpecifier, &writeContent);
}

}  // namespace orv
