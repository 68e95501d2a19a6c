/*
 * Runs the whole check of one descriptor loop: first the four loop-wide checks, then a rule of its
 * own for each descriptor. Both stages walk the same borrowed iterator, one after the other, and
 * write to the same log.
 */
#include "engine/model/rules/DescriptorLoopRule.h"

#include "engine/model/rules/DescriptorLoopChecks.h"
#include "engine/model/rules/DescriptorRuleDispatch.h"
#include "engine/model/rules/SIRuleFactory.h"
#include "engine/si/descriptors/DescriptorAccessor.h"
#include "engine/si/descriptors/DescriptorLoop.h"
#include "engine/si/registry/DvbRegistry.h"

namespace orv {

namespace {

constexpr uint8_t kTagPrivateDataIndicator = 0x0F;
constexpr uint8_t kTagPrivateDataSpecifier = 0x5F;

}  // namespace

DescriptorLoopRule::DescriptorLoopRule(DescriptorIterator& iterator, RuleLocation& location, SIRuleFactory& factory)
    : iterator_(iterator), location_(location), factory_(factory), registry_(newDvbRegistry())
{
}

// Defined here, where DvbRegistry is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete it.
DescriptorLoopRule::~DescriptorLoopRule() = default;

int32_t DescriptorLoopRule::check(ViolationLog* log)
{
    checkForbiddenDescriptors(&iterator_, &location_, log, registry_.get());
    checkDescriptorScoping(&iterator_, &location_, log, registry_.get());
    checkEmptyDescriptor(&iterator_, &location_, registry_.get(), log);
    checkMessageIdDuplicates(&iterator_, &location_, registry_.get(), log);
    checkDescriptorLoop(log);
    return 0;
}

void DescriptorLoopRule::checkDescriptorLoop(ViolationLog* log)
{
    // The loop-wide checks have left the iterator at its end.
    iterator_.rewind();
    uint32_t specifier = 0;
    while (iterator_.hasNext()) {
        DescriptorAccessor* descriptor = iterator_.next();
        if (descriptor == nullptr)
            continue;
        const uint8_t tag = descriptor->getTag();
        if (tag == kTagPrivateDataIndicator || tag == kTagPrivateDataSpecifier) {
            // Updated before the rule is made, so a scoping descriptor is itself checked under its
            // own value. After a 0x5F carrying 0x28, a following 0x83 gets its rule with specifier
            // 0x28.
            specifier = scopingValueOf(*descriptor);
        }
        runRule(factory_.newDescriptorRule(&location_, specifier, descriptor), log);
    }
}

}  // namespace orv
