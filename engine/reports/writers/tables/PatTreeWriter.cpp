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
    doc->startElement(kLoopIcon, 0, "ProgramMaps");
    EntryIterator<PatProgram>* programs = table_.getProgramLoop();
    while (programs != nullptr && programs->hasNext()) {
        const PatProgram* program = programs->next();
        if (program == nullptr) continue;
        doc->startElement(kPlainIcon, 0, "Map");
        doc->writeFormattedElement("ProgramNumber", "%d", program->getProgramNumber());
        doc->writeFormattedElement("PID", "0x%X", program->getPid());
        doc->endElement();
    }
    doc->endElement();
    writeCrc(*doc);
    doc->endElement();
    return 1;
}

}  // namespace orv
