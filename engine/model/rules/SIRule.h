#pragma once

#include <cstdint>
#include <memory>

namespace orv {

class ViolationLog;

// One compliance rule made for one table or one descriptor: made, checked once, released.
// A rule keeps nothing between tables; what it compares with lives in the SITableStore.
class SIRule {
public:
    virtual ~SIRule() = default;
    // Runs the rule's checks, reporting through the log; 0.
    virtual int32_t check(ViolationLog* log) = 0;

protected:
    SIRule() = default;
    SIRule(const SIRule&) = default;
    SIRule& operator=(const SIRule&) = default;
};

using SIRulePtr = std::unique_ptr<SIRule>;

// Makes, checks and releases a rule; nothing for a null rule.
inline void runRule(SIRulePtr rule, ViolationLog* log)
{
    if (rule)
        rule->check(log);
}

}  // namespace orv
