#pragma once

#include <memory>

#include "engine/reports/exports/ExportParts.h"

namespace orv {

// "ProgramCrids.xml", "SeriesCrids.xml" or "RecommendationCrids.xml": every CRID of one kind
// with the events that carried it. The CRID and authority bytes are the stream's and are written
// as printable ASCII (any other byte as "\xNN"), so a CRID holding control bytes or a 0x00
// still reads back whole. Null without a document.
std::unique_ptr<SIExportWriter> newCridsXmlWriter(const CridGroupList* groups, TreeDocPtr doc);

}  // namespace orv
