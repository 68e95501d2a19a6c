#pragma once

// The lists of the SI model under test: the tables of one input built from the section builder's
// fixtures into the network list the coordinator hands the reports, and one report's recording
// view with the violation log behind the sink, so a test reads back every row and every
// violation exactly as the engine wrote them.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine/ListViewSet.h"
#include "engine/core/engine/ScanProgress.h"
#include "engine/model/events/EventTableStore.h"
#include "engine/model/violations/ViolationLog.h"
#include "engine/model/violations/ViolationSink.h"
#include "model/ModelFixtures.h"
#include "model/RecordingViews.h"
#include "model/rules/RuleFixture.h"

namespace orv::test {

using Cells = std::vector<std::string>;

// The tables of one input and the event store the services take their events from (it must live
// as long as the list).
struct ModelInput : model::InputTables {
    EventTableStore events;

    void addEit(const std::unique_ptr<EitTable>& eit) { events.addEit(eit.get()); }
    std::unique_ptr<NetworkList> build() const { return InputTables::build(&events); }
};

// One list's recording view and the violation lists, with the sink a report is made with.
class ListBench {
public:
    explicit ListBench(const std::string& key)
        : key_(key),
          views_({"VIOLATIONS", "DYNAMICCHANGES", key}),
          set_(&views_),
          log_(newViolationLog(&progress_, &set_)),
          sink_(newViolationSink(log_.get(), &progress_))
    {
        progress_.reset(1);
    }

    SIListView* view() { return views_.list(key_); }
    RecordingListView* list() { return views_.list(key_); }
    ViolationSink* sink() { return sink_.get(); }

    // Updates the report with the network list (and a PID usage map) as the coordinator does.
    int32_t update(ListReport& report, const NetworkList* networks)
    {
        ListReportInput input;
        input.pidUsage = &usage_;
        input.networks = networks;
        return report.update(input);
    }

    std::vector<Cells> rows() { return cellsOf(*list()); }
    // The priority of each row: 1 for an error row, else 0.
    std::vector<int> priorities()
    {
        std::vector<int> marks;
        for (const RecordedRow& row : list()->rows)
            marks.push_back(row.priority);
        return marks;
    }
    // The VIOLATIONS rows: rule id and text.
    std::vector<Cells> violations() { return cellsOf(*views_.list("VIOLATIONS")); }

private:
    static std::vector<Cells> cellsOf(RecordingListView& view)
    {
        std::vector<Cells> cells;
        for (const RecordedRow& row : view.rows)
            cells.push_back(row.cells);
        return cells;
    }

    std::string key_;
    RecordingViewManager views_;
    ListViewSet set_;
    ScanProgress progress_;
    std::unique_ptr<ViolationLog> log_;
    std::unique_ptr<ViolationSink> sink_;
    PidUsageMap usage_;
};

}  // namespace orv::test
