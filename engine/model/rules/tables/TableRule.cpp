/*
 * Runs a new descriptor loop rule here, so the checkLoop template gets by with a forward-declared
 * factory.
 */
#include "engine/model/rules/tables/TableRule.h"

#include "engine/model/rules/SIRuleFactory.h"

namespace orv {

void runDescriptorLoopRule(SIRuleFactory& factory, RuleLocation& location, DescriptorIterator* descriptors,
                           ViolationLog* log)
{
    runRule(factory.newDescriptorLoopRule(&location, descriptors), log);
}

}  // namespace orv
