#pragma once

// The EIT of every service of the SI model. EITPFLIST: every present/following event the model
// kept, one row each, flagged where it contradicts the SDT or itself. EITSCHLIST: one row per
// service with its count of schedule events and what is wrong with the schedule (overlapping
// events, gaps, event_ids used twice in one table, events the SDT does not announce), then the
// total; overlaps and reused event_ids are also reported as "EITsch.overlaps" and "EIT.eventID".
// A service without the events its SDT announces is an error row in either list, unless the
// capture ended before they were due: its row then says how long the capture ran (a stopped scan,
// how long it read, and one that cannot tell that they were not seen before the Stop). EITPFLIST
// tells present/following sections that came without events from sections that never came, and
// names the section a table lacks when only one of its two came.

#include "engine/reports/lists/ListReportBase.h"

namespace orv {

class EitLeftOutSource;
class EventRecord;
class ScanCoverage;
class ServiceRecord;
class ViolationSink;

class EitListReport final : public ListReportBase {
public:
    // Longest comment, and longest finding of a schedule comment, in bytes.
    static constexpr std::size_t kMaxCommentBytes = 127;
    static constexpr std::size_t kMaxFindingBytes = 63;

    // presentFollowing: EITPFLIST (else EITSCHLIST). The sink is borrowed and may be null. The
    // schedule list depends on its analysis: switched off, with no schedule event collected, the
    // list only says it was not scanned.
    EitListReport(SIListView* view, bool presentFollowing, ViolationSink* violationSink,
                  AnalysisGate analysis = {});

    // Writes the rows of input.networks; nothing without the PID usage map or the network list.
    // -1 in every case.
    int32_t update(const ListReportInput& input) override;

private:
    // The rows of update, with coverage_ set.
    int32_t writeRows(const ListReportInput& input);
    // The first three cells of a service's first row: name, LCN and the list's EIT flag.
    struct ServiceHead {
        std::string name;
        std::string lcn;
        std::string flag;
    };
    ServiceHead headOf(const ServiceRecord& service) const;
    uint8_t flagOf(const ServiceRecord& service) const;
    void writeEventRows(const ServiceRecord& service, const ServiceHead& head);
    // The one row of a service without present/following events, or of the schedule list.
    void writeServiceRow(const ServiceRecord& service, const ServiceHead& head, uint32_t events);
    // EIT of the service may have come and not reached the tables: none is called absent.
    bool eitMayBeMissing(const ServiceRecord& service) const;

    bool presentFollowing_;
    EitLeftOutSource* eitLeftOut_ = nullptr;  // of the last update
    const ScanCoverage* coverage_ = nullptr;   // during an update
    ViolationSink* violationSink_;
};

std::unique_ptr<ListReport> newEitListReport(SIListView* view, bool presentFollowing, ViolationSink* violationSink,
                                             AnalysisGate analysis = {});

}  // namespace orv
