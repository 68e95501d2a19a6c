#pragma once

#include <memory>

#include "engine/reports/exports/ExportParts.h"

namespace orv {

// "Programs.xml": the number of programs, then every program with its LCN and the PIDs of its
// components. Null without a document.
std::unique_ptr<SIExportWriter> newProgramsXmlWriter(const ProgramList* programs, TreeDocPtr doc);

}  // namespace orv
