#pragma once

#include <cstdint>
#include <functional>

#include "engine/model/rules/SIRule.h"

namespace orv {

class RuleLocationFactory;
class SITableStore;

// Whether the engine did not look at a PID all through the input (it had no section filter to
// spare for it for a while).
using PidNotWatched = std::function<bool(uint16_t pid)>;

// The end-of-input rule: every program the latest PAT maps whose PMT never came is reported as
// "PAT.ProgramMissing". When the engine could not watch the program's PMT PID all the time, the row
// says so instead, as information ("PAT.ProgramNotWatched"): the stream is not at fault. Runs
// before the coordinator's consumers end, while the store still holds the input's tables.
class EndOfScanRule : public SIRule {
public:
    // Both borrowed from the rule factory; notWatched may be empty (every PID was watched).
    EndOfScanRule(RuleLocationFactory& locations, SITableStore& store, PidNotWatched notWatched = {})
        : locations_(locations), store_(store), notWatched_(std::move(notWatched))
    {
    }

    int32_t check(ViolationLog* log) override;

private:
    RuleLocationFactory& locations_;
    SITableStore& store_;
    PidNotWatched notWatched_;
};

}  // namespace orv
