#pragma once

#include <memory>

#include "engine/model/ReportPorts.h"

namespace orv {

class OutputFile;
class PidStatistics;

// "Pids.txt": one line per PID that carried packets, in increasing PID order, each field followed
// by a tab: the PID, what it carries, its share of the packets, its continuity errors (when any)
// and "TS scrambling" (when scrambled). Lines end in a line feed. Null without a file.
std::unique_ptr<SIExportWriter> newPidsTextWriter(const PidUsageMap* usage, const PidStatistics* statistics,
                                                  std::unique_ptr<OutputFile> file);

}  // namespace orv
