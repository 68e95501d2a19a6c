#pragma once

#include <memory>

#include "engine/model/rules/RuleLocation.h"
#include "engine/model/rules/SIRule.h"

namespace orv {

class PmtTable;
class SIRuleFactory;

// The rule of one PMT: the descriptor loop rule over the program_info loop (first loop) and over
// every elementary stream loop (second loop), in loop order. The PMT-specific checks and the
// comparison with the previous PMT of the program (still in the store while this runs) are
// filled in here.
class PMTRule : public SIRule {
public:
    // pmt and factory borrowed; the location is the rule's own.
    PMTRule(PmtTable& pmt, std::unique_ptr<RuleLocation> location, SIRuleFactory& factory)
        : pmt_(pmt), location_(std::move(location)), factory_(factory) {}

    int32_t check(ViolationLog* log) override;

private:
    void checkDescriptorLoops(ViolationLog* log);

    PmtTable& pmt_;
    std::unique_ptr<RuleLocation> location_;
    SIRuleFactory& factory_;
};

}  // namespace orv
