#pragma once

// What every result list report shares: its view (null when the caller has none: the report then
// writes nothing), its columns, added once when the report is made, and the stream name it keeps.

#include <string>

#include "engine/model/ReportPorts.h"
#include "engine/reports/lists/ListColumns.h"
#include "orvane/Views.h"

namespace orv {

class ListReportBase : public ListReport {
public:
    // Longest stream name kept, in bytes.
    static constexpr std::size_t kMaxStreamNameChars = 511;

    int32_t clear() override;
    int32_t setStreamName(const char* path) override;
    int32_t save() override;

    SIListView* view() const { return view_; }
    const std::string& streamName() const { return streamName_; }

protected:
    // Adds the columns to the view, in their order, when there is a view.
    ListReportBase(SIListView* view, listcolumns::Columns columns);

private:
    SIListView* view_;
    std::string streamName_;
};

// A list whose rows are not built yet: its columns, and nothing else.
class FrameListReport final : public ListReportBase {
public:
    FrameListReport(SIListView* view, listcolumns::Columns columns) : ListReportBase(view, columns) {}
    int32_t update(const ListReportInput&) override { return 0; }
};

}  // namespace orv
