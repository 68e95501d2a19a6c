#pragma once

// TARGETREGIONS: for every service of every transport stream of the SI model, the target regions
// the NIT and the SDT assign to it, one row per region, with the service's head on the first.

#include "engine/reports/lists/ListReportBase.h"

namespace orv {

class TargetRegionListReport final : public ListReportBase {
public:
    explicit TargetRegionListReport(SIListView* view);
    // Writes the rows of input.networks; nothing without the PID usage map or the network list.
    // -1 in every case.
    int32_t update(const ListReportInput& input) override;
};

std::unique_ptr<ListReport> newTargetRegionListReport(SIListView* view);

}  // namespace orv
