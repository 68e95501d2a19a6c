#pragma once

// The linkage descriptors of the SI model, spelt out as sentences. SERVICESLINKAGE: the linkages
// of each NIT, of the services of the actual transport stream and of the BATs, each saying whether
// the network (or bouquet) carries the service it leads to. EVENTLINKAGE: the first linkage of
// every EIT event. The first cells name the kind of linkage; they are not rule ids, and neither
// list reports to the violation sink.

#include "engine/reports/lists/ListReportBase.h"

namespace orv {

class ServiceLinkageListReport final : public ListReportBase {
public:
    explicit ServiceLinkageListReport(SIListView* view);
    // Writes the rows of input.networks; nothing without the PID usage map or the network list.
    // -1 in every case (as for the event linkages).
    int32_t update(const ListReportInput& input) override;
};

class EventLinkageListReport final : public ListReportBase {
public:
    explicit EventLinkageListReport(SIListView* view);
    int32_t update(const ListReportInput& input) override;
};

std::unique_ptr<ListReport> newServiceLinkageListReport(SIListView* view);
std::unique_ptr<ListReport> newEventLinkageListReport(SIListView* view);

}  // namespace orv
