#pragma once

// CRIDS, SERIESCRID and RECOMMENDCRID: every occurrence of a programme, series or recommendation
// CRID on an EIT event, one row each with the service and event that carried it, the CRID on the
// first row of its group only. A CRID that neither names its authority nor has a default one for
// its service is red, and the list reports them once as "CRID.Error".

#include <string>

#include "engine/reports/lists/ListReportBase.h"

namespace orv {

class ViolationSink;

class CridListReport final : public ListReportBase {
public:
    // Longest kind word kept.
    static constexpr std::size_t kMaxKindBytes = 16;

    // kind: "programme", "series" or "recommendation", as the violation names the CRIDs. The sink
    // is borrowed and may be null. With its analysis switched off, an empty list says it was not
    // scanned.
    CridListReport(SIListView* view, ViolationSink* violationSink, const char* kind, AnalysisGate analysis = {});

    // Writes the rows of input.crids (the groups of the list's kind, in the model's order); the
    // empty-list row when there is none. 0 in every case.
    int32_t update(const ListReportInput& input) override;

private:
    ViolationSink* violationSink_;
    std::string kind_;
};

std::unique_ptr<ListReport> newCridListReport(SIListView* view, ViolationSink* violationSink, const char* kind,
                                              AnalysisGate analysis = {});

}  // namespace orv
