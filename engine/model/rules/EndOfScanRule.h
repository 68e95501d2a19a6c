#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "engine/core/engine/WorkAfterAbort.h"
#include "engine/model/rules/SIRule.h"

namespace orv {

class RuleLocationFactory;
class ScanCoverage;
class SITableStore;

// Whether the engine did not look at a PID all through the input (it had no section filter to
// spare for it for a while).
using PidNotWatched = std::function<bool(uint16_t pid)>;
// The milliseconds of stream since a PAT named the program's PMT PID; none when that is not known
// (no PAT named it, or the stream gives no rate).
using ProgramDueSince = std::function<std::optional<uint64_t>(uint16_t programNumber)>;
// Whether the engine did not ask for the program's PMT (the scan was stopped before it came to it).
using ProgramNotAsked = std::function<bool(uint16_t programNumber)>;

// What the end-of-input rule is told besides the tables; each may be empty (every PID was watched,
// the capture's length is not known, every program's PMT was asked for, an input read to its end,
// a walk that never stops).
struct EndOfScanContext {
    PidNotWatched notWatched;
    ProgramDueSince dueSince;
    ProgramNotAsked notAsked;
    const ScanCoverage* coverage = nullptr;
    // Asked before each program of the PAT.
    WorkAfterAbort* work = nullptr;
    // Whether the engine stopped watching a PID after its table came.
    PidNotWatched versionsNotWatched;
};

// The end-of-input rule: every program the latest PAT maps whose PMT never came is reported as
// "PAT.ProgramMissing". When the engine could not watch the program's PMT PID all the time, the row
// says so instead, as information ("PAT.ProgramNotWatched"): the stream is not at fault. So does
// a capture that ended less than a PMT repetition period after the PAT named the program
// ("PAT.ProgramShortCapture"): the PMT was not due yet. In a stopped scan such a row speaks of the
// part read, and one that cannot tell how long that ran says the PMT was not seen before the Stop
// ("PAT.ProgramNotSeen"). A program whose PMT came but whose PID the engine could not go on
// watching (its filter went to another PID) is said, as information ("PAT.PmtVersionsNotWatched"):
// a new version of its PMT may have gone unseen. A program whose PMT a stopped scan did not come to ask for has no row:
// nothing was looked for; nor has one whose PMT the part read carried and the Stop kept from the
// tables (ScanCoverage::pmtNotTaken): it was sent, and is not judged. Runs before the
// coordinator's consumers end, while the store still holds the input's tables.
class EndOfScanRule : public SIRule {
public:
    using Context = EndOfScanContext;

    // Both borrowed from the rule factory.
    EndOfScanRule(RuleLocationFactory& locations, SITableStore& store, Context context = {})
        : locations_(locations), store_(store), context_(std::move(context))
    {
    }

    int32_t check(ViolationLog* log) override;

private:
    RuleLocationFactory& locations_;
    SITableStore& store_;
    Context context_;
};

}  // namespace orv
