/*
 * Turns the data services of a VBI data descriptor into nested elements. The outer loop walks the
 * services through the descriptor's own cursor, and an inner loop walks the line reader of the
 * current service. The factory uses the named variant of the content writer because writeContent
 * dereferences scope.names to print service names.
 */
#include "engine/reports/writers/descriptors/dvb/VBIDataDescriptorWriter.h"

#include "engine/reports/writers/descriptors/ContentWriter.h"
#include "engine/reports/writers/descriptors/ContentWriterParts.h"
#include "engine/si/descriptors/dvb/VBIDataDescriptor.h"

namespace orv {

namespace {

void writeContent(TreeDoc& doc, VBIDataDescriptor& descriptor, const ContentScope& scope) {
    DvbNames& names = *scope.names;
    // The loop starts wherever the descriptor's cursor stands and does not rewind it.
    for (; descriptor.hasEntry(); descriptor.next()) {
        const uint8_t dataServiceId = descriptor.getDataServiceId();
        doc.startElement(0, 0, "VBIService");
        doc.writeFormattedElement("DataServiceId", "%s (0x%02X)", names.dataServiceName(dataServiceId), dataServiceId);
        doc.startElement(0, 0, "VBILines");
        // A null reader means the service has no line list; VBILines is already open by then, so
        // it appears empty instead of being left out.
        if (VbiLineReader* lines = descriptor.getLines(); lines != nullptr) {
            for (; lines->hasLine(); lines->nextLine()) {
                doc.startElement(0, 0, "Line");
                doc.writeFormattedElement("LinePolarity", "%d", lines->getFieldParity() ? 1 : 0);
                doc.writeFormattedElement("LineOffset", "%d", lines->getLineOffset());
                doc.endElement();
            }
        }
        doc.endElement();
        doc.endElement();
    }
}

}  // namespace

TreeWriterPtr newVBIDataDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier) {
    return makeNamedContentWriter<VBIDataDescriptor>(descriptor, privateDataSpecifier, &writeContent);
}

}  // namespace orv
