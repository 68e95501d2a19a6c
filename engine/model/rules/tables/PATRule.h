#pragma once

#include <memory>

#include "engine/model/rules/RuleLocation.h"
#include "engine/model/rules/SIRule.h"

namespace orv {

class PatTable;
class SITableStore;

// The rule of one PAT. The PAT has no descriptor loop; its checks against the previous PAT, the
// SDT and the NIT in the store are filled in here. Whether every mapped program's PMT arrived is
// checked at the end of the input (EndOfScanRule).
class PATRule : public SIRule {
public:
    // pat and store borrowed; the location is the rule's own.
    PATRule(PatTable& pat, std::unique_ptr<RuleLocation> location, SITableStore* store)
        : pat_(pat), location_(std::move(location)), store_(store) {}

    int32_t check(ViolationLog* log) override;

private:
    [[maybe_unused]] PatTable& pat_;
    std::unique_ptr<RuleLocation> location_;
    [[maybe_unused]] SITableStore* store_;
};

}  // namespace orv
