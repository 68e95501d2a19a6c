#pragma once

#include <memory>

#include "engine/model/rules/SIRule.h"

namespace orv {

class DescriptorIterator;
class DvbRegistry;
class RuleLocation;
class SIRuleFactory;

// The rule of one descriptor loop: the four loop-wide checks, then one descriptor rule per
// descriptor, chosen with the private_data_specifier in force at that point of the loop. The
// specifier starts at 0 for every loop; it never carries into the next loop.
class DescriptorLoopRule : public SIRule {
public:
    // Iterator, location and factory borrowed.
    DescriptorLoopRule(DescriptorIterator& iterator, RuleLocation& location, SIRuleFactory& factory);
    ~DescriptorLoopRule() override;

    int32_t check(ViolationLog* log) override;

private:
    void checkDescriptorLoop(ViolationLog* log);

    DescriptorIterator& iterator_;
    RuleLocation& location_;
    SIRuleFactory& factory_;
    std::unique_ptr<DvbRegistry> registry_;
};

}  // namespace orv
