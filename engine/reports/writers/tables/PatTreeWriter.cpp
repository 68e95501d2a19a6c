/*
 * Writes a program association table as a subtree: header fields, the program count, then one
 * "Map" per program with its number and PID.
 */
#include "engine/reports/writers/tables/PatTreeWriter.h"

#include "engine/reports/writers/tables/TableTreeParts.h"
#include "engine/si/tables/PatTable.h"

namespace orv {

int32_t PatTreeWriter::write(TreeDoc* doc) {
    if (doc == nullptr) return 0;
    doc->startElement(kTableIcon, 0, "PAT");
    writeTableStart(*doc, table_);
    doc->writeFormattedElement("TransportStreamId", "0x%04X", table_.getTransportStreamId());
    writeVersion(*doc, table_);
    writeSectionCounts(*doc, table_);
    doc->writeFormattedElement("TotalPrograms", "%d", table_.getProgramCount());
    writeEntryLoop(*doc, "ProgramMaps", "Map", table_.getProgramLoop(), [doc](const PatProgram& program) {
        doc->writeFormattedElement("ProgramNumber", "%d", program.getProgramNumber());
        // The PID is not padded here: 0x10 shows as "0x10", while the PIDs in the PMT subtree use
        // four digits and would show "0x0010".
        doc->writeFormattedElement("PID", "0x%X", program.getPid());
    });
    writeTableEnd(*doc);
    return 1;
}

}  // namespace orv
