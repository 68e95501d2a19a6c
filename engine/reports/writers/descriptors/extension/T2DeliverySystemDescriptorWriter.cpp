/*
 * Reports a T2 delivery system in two stages: the PLP and system ids in any case, then the
 * transmission parameters and cell list if the descriptor has its extension part. Coded parameters
 * are turned into text by lookupName with the content_texts tables, not by the scope's names, so
 * the plain content writer serves. The TFS flag is read early because it also governs what is
 * written for each cell.
 */
#include "engine/reports/writers/descriptors/extension/T2DeliverySystemDescriptorWriter.h"

#include "engine/reports/writers/descriptors/ContentTexts.h"
#include "engine/reports/writers/descriptors/ContentWriter.h"
#include "engine/reports/writers/descriptors/ContentWriterParts.h"
#include "engine/si/descriptors/extension/T2DeliverySystemDescriptor.h"

namespace orv {

namespace {

void writeContent(TreeDoc& doc, T2DeliverySystemDescriptor& descriptor, const ContentScope&) {
    using namespace content_texts;
    doc.writeFormattedElement("PLPId", "%d", descriptor.getPlpId());
    doc.writeFormattedElement("T2SystemID", "%d", descriptor.getT2SystemId());
    // Leaving here means a short descriptor has no parameter elements and no CellList at all,
    // which differs from an extended one whose CellList is empty.
    if (!descriptor.hasExtension()) return;
    const uint8_t sisoMiso = descriptor.getSisoMiso();
    const uint8_t bandwidth = descriptor.getBandwidth();
    const uint8_t guardInterval = descriptor.getGuardInterval();
    const uint8_t transmissionMode = descriptor.getTransmissionMode();
    const bool tfs = descriptor.getTfsFlag();
    // The raw number stays beside the looked-up text in these four elements, so the coded value
    // can still be read from the report.
    doc.writeFormattedElement("SISOMISO", "%s (%d)", lookupName(kSisoMiso, sisoMiso), sisoMiso);
    doc.writeFormattedElement("Bandwidth", "%s (%d)", lookupName(kT2Bandwidth, bandwidth), bandwidth);
    doc.writeFormattedElement("GuardInterval", "%s (%d)", lookupName(kT2GuardInterval, guardInterval), guardInterval);
    doc.writeFormattedElement("TransmissionMode", "%s (%d)", lookupName(kT2TransmissionMode, transmissionMode),
                              transmissionMode);
    doc.writeFormattedElement("OtherFrequencyFlag", "%d", descriptor.getOtherFrequencyFlag() ? 1 : 0);
    doc.writeFormattedElement("TfsFlag", "%d", tfs ? 1 : 0);
    doc.startElement(0, 0, "CellList");
    // A null reader is treated like an empty list: CellList is opened and closed with nothing
    // inside.
    if (T2CellReader* cells = descriptor.getCells(); cells != nullptr) {
        for (; cells->hasEntry(); cells->next()) {
            // Cells get no element of their own. The values of one cell are siblings of the next
            // cell's inside CellList, so their order is what ties a frequency to its CellId.
            doc.writeFormattedElement("CellId", "%d", cells->getCellId());
            // With time-frequency slicing a cell has a list of frequencies, which the tree does not show.
            if (!tfs) writeFrequency10Hz(doc, "CentreFrequency", cells->getCentreFrequency());
            writeEmpty(doc, "SubCells");
        }
    }
    doc.endElement();
}

}  // namespace

TreeWriterPtr newT2DeliverySystemDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier) {
    return makeContentWriter<T2DeliverySystemDescriptor>(descriptor, privateDataSpecifier, &writeContent);
}

}  // namespace orv
