#pragma once

#include <memory>

#include "engine/model/rules/RuleLocation.h"
#include "engine/model/rules/SIRule.h"

namespace orv {

class DescriptorIterator;
class SIRuleFactory;

// The frame of the table rules that walk descriptor loops: the table, the rule's own location and
// the factory that makes the descriptor loop rules.
template <class Table>
class TableRule : public SIRule {
public:
    TableRule(Table& table, std::unique_ptr<RuleLocation> location, SIRuleFactory& factory)
        : table_(table), location_(std::move(location)), factory_(factory) {}

protected:
    // The descriptor loop rule over one loop, with the location in the loop state given (0 the
    // first loop, 1 the second); nothing for a missing loop.
    void checkLoop(int32_t loop, DescriptorIterator* descriptors, ViolationLog* log);

    Table& table_;
    std::unique_ptr<RuleLocation> location_;
    SIRuleFactory& factory_;
};

// Runs the descriptor loop rule of `factory` over `descriptors` at `location`.
void runDescriptorLoopRule(SIRuleFactory& factory, RuleLocation& location, DescriptorIterator* descriptors,
                           ViolationLog* log);

template <class Table>
void TableRule<Table>::checkLoop(int32_t loop, DescriptorIterator* descriptors, ViolationLog* log)
{
    location_->setLoop(loop);
    runDescriptorLoopRule(factory_, *location_, descriptors, log);
}

}  // namespace orv
