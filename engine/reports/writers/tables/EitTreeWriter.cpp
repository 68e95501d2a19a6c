/*
 * Writes an event information table as a subtree: a root named after the kind of table, the
 * service identifiers, then an "EventLoop" filled by writeEvent. The header is written here field
 * by field because version and section belong to the events. The names object is optional, and
 * without it the loop element stays empty while the rest is still written.
 */
#include "engine/reports/writers/tables/EitTreeWriter.h"

#include "engine/reports/writers/tables/TableTreeParts.h"
#include "engine/si/tables/EitTable.h"
#include "engine/si/time/UtcTimeHelper.h"

namespace orv {

namespace {

// Event descriptor loops are shown as those of an EIT present/following table, whatever table
// the event came from.
constexpr uint8_t kEventLoopTableId = 0x4E;

// Present/following is tested before schedule, so it wins if a table answers yes to both. A
// schedule table of the actual stream gives "EITsch", one of another stream "EITscho".
const char* rootName(const EitTable& table) {
    if (table.isPresentFollowing()) return table.isActual() ? "EITpf" : "EITpfo";
    if (table.isSchedule()) return table.isActual() ? "EITsch" : "EITscho";
    return "EIT";
}

}  // namespace

// Uses names_ without a test, so the caller must check it first, as write() does.
void EitTreeWriter::writeEvent(TreeDoc& doc, EitEvent& event) {
    doc.startElement(kPlainIcon, 0, "Event");
    doc.writeFormattedElement("TableId", "0x%02X", event.getTableId());
    doc.writeFormattedElement("Section", "%d", event.getSectionNumber());
    doc.writeFormattedElement("Ver", "%d", event.getVersionNumber());
    doc.writeFormattedElement("EventId", "%u", static_cast<unsigned>(event.getEventId()));
    // An event without a start time leaves out the "StartTime" element instead of showing a
    // made-up date.
    if (const UtcTime* start = event.getStartTime(); start != nullptr) {
        doc.writeFormattedElement("StartTime", "%04d/%02d/%02d %02d:%02d:%02d", start->getYear(), start->getMonth(),
                                  start->getDay(), start->getHour(), start->getMinute(), start->getSecond());
    }
    // The duration is split as seconds: 5400 gives 5400 / 3600 = 1, (5400 / 60) % 60 = 30 and 5400
    // % 60 = 0, so "01:30:00". Hours are not wrapped at 24, so 90000 shows as "25:00:00".
    const uint32_t d = event.getDuration();
    doc.writeFormattedElement("Duration", "%02d:%02d:%02d", static_cast<int>(d / 3600), static_cast<int>((d / 60) % 60),
                              static_cast<int>(d % 60));
    doc.writeFormattedElement("RunningStatus", "%s (%d)", names_->runningStatusName(event.getRunningStatus()),
                              event.getRunningStatus());
    doc.writeFormattedElement("free_CA_mode", "%s (%d)", names_->freeCaModeName(event.getFreeCaMode()),
                              event.getFreeCaMode());
    writeDescriptors(doc, factory_, kEventLoopTableId, event.getDescriptorsByTag(-1, -1));
    doc.endElement();
}

int32_t EitTreeWriter::write(TreeDoc* doc) {
    if (doc == nullptr) return 0;
    doc->startElement(kTableIcon, 0, rootName(table_));
    doc->writeFormattedElement("Classification", "%s", table_.isActual() ? "ActualTs" : "OtherTs");
    doc->writeFormattedElement("PID", "0x%04X", table_.getPid());
    doc->writeFormattedElement("ServiceId", "%d", table_.getServiceId());
    doc->writeFormattedElement("OriginalNetworkID", "0x%04X", table_.getOriginalNetworkId());
    doc->writeFormattedElement("TransportStreamID", "0x%04X", table_.getTransportStreamId());
    doc->startElement(kLoopIcon, 0, "EventLoop");
    EntryIterator<EitEvent>* events = table_.getEventLoop();
    while (events != nullptr && events->hasNext()) {
        EitEvent* event = events->next();
        // Null entries are skipped. Without names the iterator is still run to its end, but no
        // event is written.
        if (event != nullptr && names_) writeEvent(*doc, *event);
    }
    doc->endElement();
    // The root opened above has no endElement of its own in this method, so this call must stay
    // last.
    writeTableEnd(*doc);
    return 1;
}

}  // namespace orv
