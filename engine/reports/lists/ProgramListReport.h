#pragma once

// PROGLIST: the MPEG programs of the input and their components, one row per component with the
// program's name on its first row only. Each component's PID is checked against the packets seen
// (a PID that never came, a scrambled stream no CA descriptor covers) and against the PIDs DVB
// reserves; an illegal assignment is also reported as "PID.Assignment". Scrambled components
// carry the padlock. A program whose PMT in the tables came on a PID the PAT no longer lists it on
// (a later PAT version moved it, and no PMT of it came from the new PID) says so on its first row:
// its components are those of that PMT.

#include <string>

#include "engine/reports/lists/ListReportBase.h"

namespace orv {

class ComponentEntry;
class PidStatistics;
class ScanCoverage;
class ViolationSink;

class ProgramListReport final : public ListReportBase {
public:
    // The statistics and the sink are borrowed and may be null: without statistics no component
    // gets a comment; without a sink the illegal-assignment finding is not raised.
    ProgramListReport(SIListView* view, const PidStatistics* pidStatistics, ViolationSink* violationSink);

    // Writes the rows of input.programs; nothing unless the PID usage map and the program list are
    // both there. -1 in every case.
    int32_t update(const ListReportInput& input) override;
    // Cut short by its share of the work after a Stop (or the model it reads by its own), the list
    // says how many programs it leaves out ("Rest not listed: 1200 programs, the scan was stopped ...").
    int32_t writeStoppedRow(bool reached) override;

private:
    // One component row, with `note` in its comments besides what it says of the component; true
    // when the view took it.
    bool writeComponentRow(const char* programName, uint16_t nameBytesWithNul, const ComponentEntry& component,
                           const ScanCoverage* coverage, const std::string& note);

    const PidStatistics* pidStatistics_;
    ViolationSink* violationSink_;
    // What the last update left out when its share ran out.
    uint64_t restPrograms_ = 0;
};

std::unique_ptr<ListReport> newProgramListReport(SIListView* view, const PidStatistics* pidStatistics,
                                                 ViolationSink* violationSink);

}  // namespace orv
