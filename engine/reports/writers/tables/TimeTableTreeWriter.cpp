/*
 * Writes a time table as a subtree with its header fields, UTC time and descriptor loop. One
 * writer serves both table kinds, and the table id picks the root name and whether a "CRC" element
 * follows.
 */
#include "engine/reports/writers/tables/TimeTableTreeWriter.h"

#include "engine/reports/writers/tables/TableTreeParts.h"
#include "engine/si/tables/TdtTotTable.h"

namespace orv {

namespace {

constexpr uint8_t kTdtTableId = 0x70;
constexpr uint8_t kTotTableId = 0x73;

}  // namespace

int32_t TimeTableTreeWriter::write(TreeDoc* doc) {
    if (doc == nullptr) return 0;
    // Any id other than 0x73 is written as a TDT.
    const bool tot = table_.getTableId() == kTotTableId;
    doc->startElement(kTableIcon, 0, tot ? "TOT" : "TDT");
    writeTableStart(*doc, table_.getTableId(), table_.getSectionSyntaxIndicator(), table_.getPid());
    doc->writeFormattedElement("TotalBytes", "%d", table_.getTotalBytes());
    doc->writeFormattedElement("UTCTime", "%04d/%02d/%02d - %02d:%02d:%02d", table_.getYear(), table_.getMonth(),
                               table_.getDay(), table_.getHour(), table_.getMinute(), table_.getSecond());
    writeDescriptors(*doc, factory_, kTdtTableId, table_.getDescriptorsByTag(-1, -1));
    // writeTableEnd would add "CRC" to both kinds, so the root is closed by hand below.
    if (tot) writeCrc(*doc);
    doc->endElement();
    return 1;
}

}  // namespace orv
