#pragma once

#include "engine/core/engine/WorkAfterAbort.h"
#include "engine/model/store/SIModel.h"

namespace orv {

class EitLeftOutSource;
class EngineSettings;
class ScanCoverage;
class ViolationSink;

// The checks made on the SI model when an input ends, through the violation sink: the EIT flags of
// every service's SDT entry against the EIT received, scrambled components without ECM, and
// undecodable RCT image icons. A service listed in several places (under a network and under a
// bouquet) is checked once per listing. EIT that an SDT entry promises and that never came is
// absent only when the capture ran the EIT's repetition period after the SDT described the
// service; a capture that ended sooner says how long it ran, as information. Nor is EIT absent
// that may have come and not reached the tables, because the EIT stores of the input turned it
// away at their bounds (one row, "EIT.StoreLimit", says how much they turned away) or the scan was
// stopped before it was handed on. A stopped scan speaks of its part read, and calls EIT absent only
// where that part ran the EIT's period after the SDT (ScanCoverage).
class EndOfScanServiceChecks {
public:
    // Both borrowed; without settings the EIT schedule is taken as not scanned.
    EndOfScanServiceChecks(const EngineSettings* settings, ViolationSink* sink) : settings_(settings), sink_(sink) {}

    // Where the checks learn what the EIT stores left out (borrowed; null: nothing was).
    void setEitLeftOut(EitLeftOutSource* source) { eitLeftOut_ = source; }

    // Each part is skipped when its list is null. work is asked before each service, program and
    // RCT record (null: all are checked); once it has stopped, only the row of what the EIT stores
    // left out is written. coverage: what the scan covered (null: an input read to its end).
    void checkServicesAtScanEnd(const NetworkList* networks, const ProgramList* programs,
                                const ImageIconList* imageIcons, WorkAfterAbort* work = nullptr,
                                const ScanCoverage* coverage = nullptr);

private:
    void checkEitSignalling(const NetworkList& networks);
    void checkEitSignalling(ModelIterator<TransportStreamRecord> streams);
    // The row of a service whose SDT entry promises EIT present/following (schedule) that never
    // came: absent, or not seen yet when the capture ended before the EIT was due.
    void reportEitNotSeen(const ServiceRecord& service, bool schedule);
    void reportEitLeftOut();
    // EIT of the service may have come and not reached the tables.
    bool eitMayBeMissing(const ServiceRecord& service) const;
    void checkScrambling(const ProgramList& programs);
    void checkImageIcons(const ImageIconList& imageIcons);

    const EngineSettings* settings_;
    ViolationSink* sink_;
    EitLeftOutSource* eitLeftOut_ = nullptr;
    WorkAfterAbort* work_ = nullptr;             // during checkServicesAtScanEnd
    const ScanCoverage* coverage_ = nullptr;     // during checkServicesAtScanEnd
};

}  // namespace orv
