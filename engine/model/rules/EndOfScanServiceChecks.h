#pragma once

#include "engine/model/store/SIModel.h"

namespace orv {

class EngineSettings;
class ViolationSink;

// The checks made on the SI model when an input ends, through the violation sink: the EIT flags of
// every service's SDT entry against the EIT received, scrambled components without ECM, and
// undecodable RCT image icons. A service listed in several places (under a network and under a
// bouquet) is checked once per listing. EIT that an SDT entry promises and that never came is
// absent only when the capture ran the EIT's repetition period after the SDT described the
// service; a capture that ended sooner says how long it ran, as information.
class EndOfScanServiceChecks {
public:
    // Both borrowed; without settings the EIT schedule is taken as not scanned.
    EndOfScanServiceChecks(const EngineSettings* settings, ViolationSink* sink) : settings_(settings), sink_(sink) {}

    // Each part is skipped when its list is null.
    void checkServicesAtScanEnd(const NetworkList* networks, const ProgramList* programs,
                                const ImageIconList* imageIcons);

private:
    void checkEitSignalling(const NetworkList& networks);
    void checkEitSignalling(ModelIterator<TransportStreamRecord> streams);
    // The row of a service whose SDT entry promises EIT present/following (schedule) that never
    // came: absent, or not seen yet when the capture ended before the EIT was due.
    void reportEitNotSeen(const ServiceRecord& service, bool schedule);
    void checkScrambling(const ProgramList& programs);
    void checkImageIcons(const ImageIconList& imageIcons);

    const EngineSettings* settings_;
    ViolationSink* sink_;
};

}  // namespace orv
