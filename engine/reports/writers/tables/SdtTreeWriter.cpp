/*
 * Turns a service description table into a subtree of the document: a root element, the header
 * fields, then one element per service. The shared helpers of the table writers produce the common
 * head, counts and tail, while the service fields are written here through a callback. Output goes
 * straight into the document, so the order of the calls is the order of the elements.
 */
#include "engine/reports/writers/tables/SdtTreeWriter.h"

#include "engine/reports/writers/tables/TableTreeParts.h"
#include "engine/si/tables/SdtTable.h"

namespace orv {

namespace {

constexpr uint8_t kSdtOtherTableId = 0x46;
constexpr uint8_t kSdtActualTableId = 0x42;

}  // namespace

int32_t SdtTreeWriter::write(TreeDoc* doc) {
    if (doc == nullptr) return 0;
    // Table id 0x46 gives "SDTo"; every other id gives "SDT".
    doc->startElement(kTableIcon, 0, table_.getTableId() == kSdtOtherTableId ? "SDTo" : "SDT");
    writeTableStart(*doc, table_);
    doc->writeFormattedElement("TransportStreamId", "0x%04X", table_.getTransportStreamId());
    writeVersion(*doc, table_);
    doc->writeFormattedElement("OriginalNetworkId", "0x%04X", table_.getOriginalNetworkId());
    writeSectionCounts(*doc, table_);
    doc->writeFormattedElement("TotalServices", "%d", table_.getServiceCount());
    // Without names the iterator stays null, so the tree gets an empty "ServicesLoop" and the
    // callback, which dereferences names_, never runs.
    EntryIterator<SdtService>* services = names_ ? table_.getServiceLoop() : nullptr;
    writeEntryLoop(*doc, "ServicesLoop", "Service", services, [this, doc](SdtService& entry) {
        SdtService* service = &entry;
        doc->writeFormattedElement("ServiceId", "%d", service->getServiceId());
        doc->writeFormattedElement("EITScheduleFlag", "%d", service->getEitScheduleFlag());
        doc->writeFormattedElement("EITpf", "%d", service->getEitPresentFollowingFlag());
        doc->writeFormattedElement("RunningStatus", "%s (%d)", names_->runningStatusName(service->getRunningStatus()),
                                   service->getRunningStatus());
        doc->writeFormattedElement("ServiceType", "%s (0x%02X)", names_->serviceTypeName(service->getServiceType()),
                                   service->getServiceType());
        doc->writeFormattedElement("FreeCA", "%s (%d)", names_->freeCaModeName(service->getFreeCaMode()),
                                   service->getFreeCaMode());
        // The factory is given 0x42 even when the table is 0x46, so the loops of both kinds are
        // requested under one table id.
        writeDescriptors(*doc, factory_, kSdtActualTableId, service->getDescriptorsByTag(-1, -1));
    });
    writeTableEnd(*doc);
    return 1;
}

}  // namespace orv
