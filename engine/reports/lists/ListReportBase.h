#pragma once

// What every result list report shares: its view (null when the caller has none: the report then
// writes nothing), its columns, added once when the report is made, the stream name it keeps, and
// the switch of the analysis that alone fills its list, if there is one.

#include <cstddef>
#include <string>

#include "engine/model/ReportPorts.h"
#include "engine/reports/lists/AnalysisSwitches.h"
#include "engine/reports/lists/ListColumns.h"
#include "orvane/Views.h"

namespace orv {

class ScanCoverage;

class ListReportBase : public ListReport {
public:
    // Longest stream name kept, in bytes.
    static constexpr std::size_t kMaxStreamNameChars = 511;

    int32_t clear() override;
    int32_t setStreamName(const char* path) override;
    int32_t save() override;
    // "Not listed: the scan was stopped before this list was filled" (or "Rest not listed: the
    // scan was stopped while this list was filled") and an empty cell in every other column.
    int32_t writeStoppedRow(bool reached) override;

    SIListView* view() const { return view_; }
    const std::string& streamName() const { return streamName_; }

    // The one row of a list with nothing to show: the message (of the part read in a stopped scan,
    // see ScanCoverage::noneFoundText; coverage null: an input read to its end) followed by
    // `fillers` cells holding `filler`; in its place, when the analysis that fills the list was
    // switched off, the row that says the list was not scanned (with as many empty cells).
    void writeEmptyListRow(const ScanCoverage* coverage, const char* message, std::size_t fillers,
                           const char* filler = "") const;
    // Whether the analysis that fills the list ran in the scan (always, for a list of no analysis).
    bool isScanned() const { return analysis_.isOn(); }
    // The one row of a list whose analysis was switched off: "Not scanned: ..." and `fillers`
    // empty cells.
    void writeNotScannedRow(std::size_t fillers) const;

protected:
    // Adds the columns to the view, in their order, when there is a view.
    ListReportBase(SIListView* view, listcolumns::Columns columns, AnalysisGate analysis = {});

private:
    SIListView* view_;
    std::size_t columns_;
    std::string streamName_;
    AnalysisGate analysis_;
};

// A list whose rows are not built yet: its columns, and nothing else.
class FrameListReport final : public ListReportBase {
public:
    FrameListReport(SIListView* view, listcolumns::Columns columns) : ListReportBase(view, columns) {}
    int32_t update(const ListReportInput&) override { return 0; }
};

}  // namespace orv
