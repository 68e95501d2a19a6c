#pragma once

// The networks of the SI model: MULTIPLEXES, the transport streams of every network with their
// delivery system and service count; BOUQUETS, the transport streams of every bouquet of the BATs;
// NETWORKCHANGES, the changes each network announces in its network change notify descriptors,
// six rows per change. One row per item, in model order; none reports to the violation sink.

#include "engine/reports/lists/ListReportBase.h"

namespace orv {

class NetworkChangeEntry;

class MultiplexListReport final : public ListReportBase {
public:
    explicit MultiplexListReport(SIListView* view);
    // Writes the rows of input.networks; nothing without the PID usage map or the network list.
    // -1 in every case (as for the two lists below).
    int32_t update(const ListReportInput& input) override;
};

class BouquetListReport final : public ListReportBase {
public:
    explicit BouquetListReport(SIListView* view);
    int32_t update(const ListReportInput& input) override;
};

class NetworkChangeListReport final : public ListReportBase {
public:
    explicit NetworkChangeListReport(SIListView* view);
    int32_t update(const ListReportInput& input) override;

private:
    void writeChange(const std::string* label, const NetworkChangeEntry& change);
};

std::unique_ptr<ListReport> newMultiplexListReport(SIListView* view);
std::unique_ptr<ListReport> newBouquetListReport(SIListView* view);
std::unique_ptr<ListReport> newNetworkChangeListReport(SIListView* view);

}  // namespace orv
