#pragma once

#include <array>
#include <memory>

#include "engine/core/engine/WorkAfterAbort.h"
#include "engine/model/rules/RuleLocation.h"
#include "engine/model/rules/SIRule.h"
#include "engine/model/rules/RuleFormat.h"

namespace orv {

class PatTable;
class SITableStore;

struct PatRows {
    enum Row : uint8_t {
        SharedPmt,
        ProgramNumberRepeated,
        NetworkPidOmitted,
        TransportChange,
        PidChange,
        ProgramAddition,
        ProgramRemoval,
        Empty,
        SiAbsentProgram,
        ReservedPid,
        PsiAbsentNotRunning,
        PsiAbsentRunning,
        CurrentTransportMissing,
        Count
    };
};

inline constexpr std::array<RuleFormat, PatRows::Count> kPatFormats{{
    {"PAT.SharedPMT", 3, "%s has PMT PID 0x%04X shared with %d programs"},
    {"PMT.ProgramNumbers", 0, "%s has program %d assignment multiple times"},
    {"PAT.NetworkPidOmitted", 3, "%s omits (optional) network pid"},
    {"PAT.TransportChange", 3, "%s changed Transport Stream ID to 0x%04X (network change)", FindingList::DynamicChanges},
    {"PAT.PidChange", 3, "%s Program %d PMT pid changed to 0x%04X %s", FindingList::DynamicChanges},
    {"PAT.ProgramAddition", 3, "%s Program %d started running %s", FindingList::DynamicChanges},
    {"PAT.ProgramRemoval", 3, "%s Program %d stopped running %s", FindingList::DynamicChanges},
    {"%s.Empty", 0, "%s has no programs"},
    {"PAT.SIAbsentProgram", 3,
     "%s has hidden running Program (%d) in transition state not signalled as SI service"},
    {"PAT.ReservedPid", 0, "PAT 0x%04X (ver%d) PMT program %d map PID (0x%04X) DVB reserved"},
    {"PSIAbsentProgram", 3, "Service %d (not running) also absent from PSI"},
    {"PSIAbsentProgram", 0, "Service %d (running) absent from PSI"},
    {"NIT.CurrentTransportMissing", 0, "%s Transport (0x%04X) not listed in NIT"},
}};

// The rule of one PAT: the PIDs and program numbers it assigns, its agreement with the SDT and
// the NIT in the store, and what changed against the previous PAT of the input (still in the
// store while this runs). The PAT has no descriptor loop. Whether every mapped program's PMT
// arrived is checked at the end of the input (EndOfScanRule).
class PATRule : public SIRule {
public:
    // pat, store and work borrowed (work: asked before each program the rule visits; null: never
    // stops); the location is the rule's own.
    PATRule(PatTable& pat, std::unique_ptr<RuleLocation> location, SITableStore* store, WorkAfterAbort* work = nullptr)
        : pat_(pat), location_(std::move(location)), store_(store), work_(work) {}

    int32_t check(ViolationLog* log) override;

private:
    PatTable& pat_;
    std::unique_ptr<RuleLocation> location_;
    SITableStore* store_;
    WorkAfterAbort* work_;
};

}  // namespace orv
