/*
 * Writes the elements that the table writers have in common, so that their names and number
 * formats are the same in each tree. The functions keep no state and append to whatever element is
 * open in the document. A caller therefore opens its root element first, and the function for the
 * table's end closes it.
 */
#include "engine/reports/writers/tables/TableTreeParts.h"

#include "engine/reports/writers/SITreeWriterFactory.h"
#include "engine/si/tables/TableObject.h"

namespace orv {

void writeTableStart(TreeDoc& doc, uint8_t tableId, uint8_t sectionSyntaxIndicator, uint16_t pid) {
    doc.writeFormattedElement("TableId", "0x%02X", tableId);
    doc.writeFormattedElement("SectionSyntaxIndicator", "%d", sectionSyntaxIndicator);
    doc.writeFormattedElement("PID", "0x%04X", pid);
}

void writeTableStart(TreeDoc& doc, const SectionTable& table) {
    writeTableStart(doc, table.getTableId(), table.getSectionSyntaxIndicator(), table.getPid());
}

void writeVersion(TreeDoc& doc, const SectionTable& table) {
    doc.writeFormattedElement("VersionNumber", "%d", table.getVersionNumber());
    // A constant text; nothing is read from the table for it.
    doc.writeFormattedElement("ValidNow", "%s", "TRUE");
}

void writeSectionCounts(TreeDoc& doc, const SectionTable& table) {
    doc.writeFormattedElement("TotalSections", "%d", table.getSectionCount());
    doc.writeFormattedElement("TotalExpectedSections", "%d", table.getExpectedSectionCount());
    doc.writeFormattedElement("TotalBytes", "%d", static_cast<int>(table.getTotalBytes()));
}

void writeCrc(TreeDoc& doc) { doc.writeFormattedElement("CRC", "%s", "OK"); }

// Must come last, with each inner element already closed, because endElement here is meant for the
// root the caller opened.
void writeTableEnd(TreeDoc& doc) {
    writeCrc(doc);
    doc.endElement();
}

const char* trueFalse(bool value) { return value ? "TRUE" : "FALSE"; }

void writeDescriptors(TreeDoc& doc, const SITreeWriterFactory& factory, uint8_t tableId,
                      DescriptorIterator* iterator) {
    TreeWriterPtr loop = factory.newDescriptorLoopWriter(tableId, iterator);
    // When the factory returns no writer, no element at all is added for this loop.
    if (loop) loop->write(&doc);
}

}  // namespace orv
