/*
 * Lists the entries of a cell frequency link descriptor as Cell elements with id and frequency,
 * through a writeContent that newCellFrequencyLinkDescriptorWriter binds to the descriptor type.
 */
#include "engine/reports/writers/descriptors/dvb/CellFrequencyLinkDescriptorWriter.h"

#include "engine/reports/writers/descriptors/ContentWriter.h"
#include "engine/reports/writers/descriptors/ContentWriterParts.h"
#include "engine/si/descriptors/dvb/CellFrequencyLinkDescriptor.h"

namespace orv {

namespace {

void writeContent(TreeDoc& doc, CellFrequencyLinkDescriptor& descriptor, const ContentScope&) {
    // The descriptor is its own cursor: the getters read the current entry, so next() may only run
    // once both values are written.
    for (; descriptor.hasEntry(); descriptor.next()) {
        doc.startElement(0, 0, "Cell");
        doc.writeFormattedElement("CellId", "0x%04X", descriptor.getCellId());
        writeFrequency10Hz(doc, "Frequency", descriptor.getFrequency());
        doc.endElement();
    }
}

}  // namespace

TreeWriterPtr newCellFrequencyLinkDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier) {
    return makeContentWriter<CellFrequencyLinkDescriptor>(descriptor, privateDataSpecifier, &writeContent);
}

}  // namespace orv
