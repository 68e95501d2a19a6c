/*
 * Writes one "Service" per entry of a service attribute descriptor, with its id and two flags. The
 * factory hands writeContent to the shared content writer, and the loop follows the descriptor's
 * own cursor.
 */
#include "engine/reports/writers/descriptors/private/ServiceAttributeDescriptorWriter.h"

#include "engine/reports/writers/descriptors/ContentWriter.h"
#include "engine/reports/writers/descriptors/ContentWriterParts.h"
#include "engine/si/descriptors/private/ServiceAttributeDescriptor.h"

namespace orv {

namespace {

void writeContent(TreeDoc& doc, ServiceAttributeDescriptor& descriptor, const ContentScope&) {
    // The walk uses up the entries, and a descriptor without any adds no element.
    for (; descriptor.hasEntry(); descriptor.next()) {
        doc.startElement(0, 0, "Service");
        doc.writeFormattedElement("ServiceId", "%d", descriptor.getServiceId());
        // The flags are shown as 1 or 0, the form the logical channel writer also uses for its
        // visible flag.
        doc.writeFormattedElement("NumericalSelectionFlag", "%d", descriptor.getNumericSelectionFlag() ? 1 : 0);
        doc.writeFormattedElement("Visible", "%d", descriptor.getVisibleServiceFlag() ? 1 : 0);
        doc.endElement();
    }
}

}  // namespace

TreeWriterPtr newServiceAttributeDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier) {
    return makeContentWriter<ServiceAttributeDescriptor>(descriptor, privateDataSpecifier, &writeContent);
}

}  // namespace orv
