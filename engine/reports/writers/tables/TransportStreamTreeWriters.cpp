/*
 * Writes the network and bouquet tables, which share one layout, through a single function. Each
 * write method rejects a null document, fills in a small form with what differs between the
 * tables, fetches its own first descriptor loop and hands everything over. The shared function
 * then writes the header, that loop and the transport streams in order.
 */
#include "engine/reports/writers/tables/TransportStreamTreeWriters.h"

#include "engine/reports/writers/tables/TableTreeParts.h"
#include "engine/si/tables/NitTable.h"

namespace orv {

namespace {

constexpr uint8_t kNitOtherTableId = 0x41;
// The descriptor loops of both NITs are shown as those of the NIT actual.
constexpr uint8_t kNitLoopTableId = 0x40;
constexpr uint8_t kBatTableId = 0x4A;

// What differs between the tables: the root's name, the name of the id element, and the table id
// under which both levels of descriptor loops are requested from the factory.
struct TransportStreamTableForm {
    const char* root;
    const char* idElement;
    uint8_t loopTableId;
};

// The first loop comes in as a parameter because the tables fetch it through differently named
// getters, which the common base type is not used for here.
void writeTransportStreamTable(TreeDoc& doc, const SITreeWriterFactory& factory, TransportStreamTable& table,
                               const TransportStreamTableForm& form, DescriptorIterator* firstLoop) {
    doc.startElement(kTableIcon, 0, form.root);
    writeTableStart(doc, table);
    // The table id extension carries the network id in a NIT and the bouquet id in a BAT, so one
    // getter serves both.
    doc.writeFormattedElement(form.idElement, "0x%04X", table.getTableIdExtension());
    writeVersion(doc, table);
    writeSectionCounts(doc, table);
    writeDescriptors(doc, factory, form.loopTableId, firstLoop);
    doc.writeFormattedElement("TotalTransportStreams", "%d", table.getTransportStreamCount());
    // Capturing by reference is fine here: writeEntryLoop runs the callback before it returns and
    // does not keep it.
    writeEntryLoop(doc, "TransportStreamLoop", "TransportStream", table.getTransportStreamLoop(),
                   [&](TransportStreamEntry& entry) {
                       doc.writeFormattedElement("TransportStreamId", "0x%04X", entry.getTransportStreamId());
                       doc.writeFormattedElement("OriginalNetworkId", "0x%04X", entry.getOriginalNetworkId());
                       writeDescriptors(doc, factory, form.loopTableId, entry.getDescriptorsByTag(-1, -1));
                   });
    writeTableEnd(doc);
}

}  // namespace

int32_t NitTreeWriter::write(TreeDoc* doc) {
    if (doc == nullptr) return 0;
    // Only the root name tells the two NITs apart: id 0x41 gives "NITo", any other id "NIT".
    const TransportStreamTableForm form{table_.getTableId() == kNitOtherTableId ? "NITo" : "NIT", "NetworkId",
                                        kNitLoopTableId};
    writeTransportStreamTable(*doc, factory_, table_, form, table_.getNetworkDescriptorsByTag(-1, -1));
    return 1;
}

int32_t BatTreeWriter::write(TreeDoc* doc) {
    if (doc == nullptr) return 0;
    const TransportStreamTableForm form{"BAT", "BouquetID", kBatTableId};
    writeTransportStreamTable(*doc, factory_, table_, form, table_.getBouquetDescriptorsByTag(-1, -1));
    return 1;
}

}  // namespace orv
