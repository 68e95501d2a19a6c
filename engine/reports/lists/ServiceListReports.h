#pragma once

// SERVICESACTUALTS and SERVICESOTHERTS: the services of the actual transport stream, and of every
// other, one row each with their numbers, type, running status and content management, and a
// comment made of what the model says is wrong with them (duplicates, LCN conflicts, a linkage to
// a service the network does not carry, a CA service seen in the clear ...). SERVICESSIMULCAST:
// the services that announce an HD simulcast. None reports to the violation sink.

#include "engine/reports/lists/ListReportBase.h"

namespace orv {

class NetworkEntry;
class ScanCoverage;
class ServiceRecord;
class TransportStreamRecord;

class ServiceListReport final : public ListReportBase {
public:
    // Longest comment, in bytes.
    static constexpr std::size_t kMaxCommentBytes = 127;

    // actualTransportStream: the list of the actual transport stream (else of every other).
    ServiceListReport(SIListView* view, bool actualTransportStream);

    // Writes the rows of input.networks; nothing without the PID usage map or the network list.
    // -1 in every case.
    int32_t update(const ListReportInput& input) override;

private:
    // coverage: what the scan read (null: the input read to its end).
    void writeRow(const NetworkEntry& entry, const TransportStreamRecord& stream, const ServiceRecord& service,
                  const std::string& multiplex, const ScanCoverage* coverage);

    bool actual_;
};

class SimulcastListReport final : public ListReportBase {
public:
    explicit SimulcastListReport(SIListView* view);
    int32_t update(const ListReportInput& input) override;
};

std::unique_ptr<ListReport> newServiceListReport(SIListView* view, bool actualTransportStream);
std::unique_ptr<ListReport> newSimulcastListReport(SIListView* view);

}  // namespace orv
