/*
 * Prints the listed services with their types by name. The named maker is used because
 * writeContent dereferences scope.names, and the cursor loop writes one element per entry.
 */
#include "engine/reports/writers/descriptors/dvb/ServiceListDescriptorWriter.h"

#include "engine/reports/writers/descriptors/ContentWriter.h"
#include "engine/reports/writers/descriptors/ContentWriterParts.h"
#include "engine/si/descriptors/dvb/ServiceListDescriptor.h"

namespace orv {

namespace {

void writeContent(TreeDoc& doc, ServiceListDescriptor& descriptor, const ContentScope& scope) {
    DvbNames& names = *scope.names;
    for (; descriptor.hasEntry(); descriptor.next()) {
        // Held in a local because it is used twice below, for the name lookup and for the raw
        // number, which still identifies the type whatever name the lookup gives.
        const uint8_t serviceType = descriptor.getServiceType();
        doc.startElement(0, 0, "Service");
        doc.writeFormattedElement("ServiceId", "%d", descriptor.getServiceId());
        doc.writeFormattedElement("Type", "%s (0x%02X)", names.serviceTypeName(serviceType), serviceType);
        doc.endElement();
    }
}

}  // namespace

TreeWriterPtr newServiceListDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier) {
    return makeNamedContentWriter<ServiceListDescriptor>(descriptor, privateDataSpecifier, &writeContent);
}

}  // namespace orv
