#pragma once

#include "engine/model/rules/SIRule.h"

namespace orv {

class RuleLocationFactory;
class SITableStore;

// The end-of-input rule: every program the latest PAT maps whose PMT never came is reported as
// "PAT.ProgramMissing". Runs before the coordinator's consumers end, while the store still holds
// the input's tables.
class EndOfScanRule : public SIRule {
public:
    // Both borrowed from the rule factory.
    EndOfScanRule(RuleLocationFactory& locations, SITableStore& store) : locations_(locations), store_(store) {}

    int32_t check(ViolationLog* log) override;

private:
    RuleLocationFactory& locations_;
    SITableStore& store_;
};

}  // namespace orv
