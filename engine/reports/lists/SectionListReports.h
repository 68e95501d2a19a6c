#pragma once

// The two lists of the PSI/SI sections: the section list ("SECTIONLIST"), one row per section
// record kept during the scan, and the repetition list ("REPETITION"), one row per PID and table
// with its section count, CRC errors and repetition intervals, the intervals over their table's
// limit named in its comment.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/model/ReportPorts.h"
#include "orvane/Views.h"

namespace orv {

class SectionRecordList;
class StreamClock;
class TableNamer;
class TableRepetitionMonitor;
class ViolationSink;
struct RepetitionSnapshotRecord;

// Sources borrowed, any of them null (the list then writes nothing).
std::unique_ptr<ListReport> newSectionListReport(SIListView* view, SectionRecordList* records);
// The clock gives the length of the capture a table was not repeated in.
std::unique_ptr<ListReport> newRepetitionListReport(SIListView* view, TableRepetitionMonitor* monitor,
                                                    const StreamClock* clock, ViolationSink* sink);

// The Table cell: "%s (0x%02X) Program %d" for a PMT (its program number), else "%s (0x%02X)";
// the name is the table_id's short name, or withoutNamer when there is no namer.
std::string tableCellText(const TableNamer* namer, uint8_t tableId, uint16_t tableIdExtension,
                          const char* withoutNamer);
// Which sub-table of a table a repetition row's figures are of: "Service 1" (EIT), "TS 2" (SDT),
// "Network 3" (NIT), "Bouquet 4" (BAT), "Application type 16" (AIT), else "Extension 0x0005".
std::string subTableText(uint8_t tableId, uint16_t tableIdExtension);
// An interval cell: "999ms" below a second, "2.50s" from a second on.
std::string intervalText(uint32_t ms);
// The comment of a timed repetition record ("" when nothing is wrong); sets error when the row is
// an error row. A table that stopped says how long before the end of the capture it was last sent
// (before the scan was stopped, when it was).
std::string repetitionComment(const RepetitionSnapshotRecord& record, bool& error);

} // namespace orv
