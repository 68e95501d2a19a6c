/*
 * Writes a conditional access table as a subtree of header fields followed by its descriptors.
 */
#include "engine/reports/writers/tables/CatTreeWriter.h"

#include "engine/reports/writers/tables/TableTreeParts.h"
#include "engine/si/tables/CatTable.h"

namespace orv {

int32_t CatTreeWriter::write(TreeDoc* doc) {
    if (doc == nullptr) return 0;
    doc->startElement(kTableIcon, 0, "CAT");
    writeTableStart(*doc, table_);
    writeVersion(*doc, table_);
    writeSectionCounts(*doc, table_);
    // 0x01 is the CAT's table_id, which selects the tag space for its descriptors.
    writeDescriptors(*doc, factory_, 0x01, table_.getDescriptorsByTag(-1, -1));
    writeTableEnd(*doc);
    return 1;
}

}  // namespace orv
